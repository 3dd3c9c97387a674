// The table of component factories, one per kind, indexed by type id. The engine context owns it
// for its lifetime; this header lets it do so without seeing the record schema.
#pragma once

#include "engine/system/world/component_type.h"

namespace ae {

class ComponentTraitsBase;

// An array of k_component_kind_count factories; index = type id.
using ComponentTraitsTable = ComponentTraitsBase**;

ComponentTraitsTable create_component_traits_table();
void destroy_component_traits_table(ComponentTraitsTable table);

}  // namespace ae

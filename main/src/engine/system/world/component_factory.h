// The ways components come into being and go back into records: made by type id for an entity
// (scripts reach this through add_component), made from a member of an entity record, and saved
// into one. The entity appends what these return to its list and calls on_attached.
#pragma once

#include <memory>

#include "engine/system/world/base_component.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

// The factory of `type_id`, or null with a log line when the table has none for it: ids outside
// 0-11 come from scripts and from records (the record-only gui member 12, or damaged data), and
// must not index past the table.
ComponentTraitsBase* find_component_traits(ComponentTraitsTable table, int type_id);

// A component of kind `type_id` for `owner`, its record at the defaults and applied; null with a
// log line for an id without a kind.
std::unique_ptr<BaseComponent> create_component(ComponentTraitsTable table, Entity* owner, int type_id);

// The component the record element describes, its record a copy of the element's and applied; null
// with a log line when the element has no kind or cannot be read, so the caller skips it.
std::unique_ptr<BaseComponent> create_component_from_record(ComponentTraitsTable table, Entity* owner,
                                                            cproto::ComponentDataUnion::Reader element);

// Writes the component's working fields back into its record and copies that into `element`.
void save_component(BaseComponent& component, cproto::ComponentDataUnion::Builder element);

}  // namespace ae

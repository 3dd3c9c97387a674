// The key-value functions take their self as a raw KVC pointer, whatever class the script's
// object has, so a class that scripts reach with the base KVC must derive from it, as its only
// (or first) base at the object's own address. Included by the generated scene module only.
#pragma once

#include <type_traits>

#include "engine/base/utils/kvc.h"
#include "engine/warpper/ar_node.h"

static_assert(std::is_base_of_v<ae::KVC, ae::ARNode>, "nodes reach scripts with the base KVC");

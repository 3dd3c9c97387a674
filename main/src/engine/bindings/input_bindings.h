// What the input bindings do beyond one engine call. Included by the generated scene module only.
#pragma once

#include <type_traits>

#include "engine/base/utils/kvc.h"
#include "engine/input/gesture_controller.h"
#include "engine/warpper/ar_node.h"

static_assert(std::is_base_of_v<ae::KVC, ae::GestureController>,
              "gesture controllers reach scripts with the base KVC");

namespace ae {

// Scripts hand the node itself; the controller takes its entity while that lives.
inline void gesture_set_responser(GestureController* self, ARNode& node) { self->set_responser(&node); }

}  // namespace ae

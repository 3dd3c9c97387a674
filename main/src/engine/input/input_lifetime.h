// The scene's input controller and its parts go with the scene while scripts may still hold them;
// the scripting side watches them come and go (lifetime_watch.h).
#pragma once

#include "engine/base/utils/lifetime_watch.h"

namespace ae {

enum class InputObjectKind : int {
    InputController = 0,
    TouchController = 1,
    GestureController = 2,
    RayCaster = 3,
    Joystick = 4,
};

using InputLifetime = LifetimeWatch<InputObjectKind>;

}  // namespace ae

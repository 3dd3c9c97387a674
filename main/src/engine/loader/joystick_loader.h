// Reads a scene description's top-level "joysticks": one joystick per element, its base and knob
// built as HUD nodes of the scene under "_joysticks" (root > _joysticks > joystick > base > knob),
// each handed to the scene's input controller. Logs nothing: errors inside the base's and knob's
// node descriptions are the node reader's to report.
#pragma once

#include <memory>

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

class Entity;
class Joystick;
class SceneLoadTarget;
class SceneLoader;

class JoystickLoader {
public:
    // Consumes the document's "joysticks" array. Without it nothing is made, not even "_joysticks".
    void load_joysticks(cJSON* document, SceneLoadTarget& scene, SceneLoader& loader) const;
    // One element, named "_defaultJoystick<index>" unless it holds a "name" string. Null when the
    // element is dropped: an "outer" without "inner", or a base or knob that builds nothing (what
    // was built for it stays in the scene). An element without "outer" gives a joystick without
    // visuals.
    std::unique_ptr<Joystick> load_joystick(cJSON* element, Entity* parent, SceneLoadTarget& scene, SceneLoader& loader,
                                            int index) const;
};

}  // namespace ae

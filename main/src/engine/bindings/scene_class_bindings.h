// What the scene's bindings do beyond calling one scene operation. Included by the generated
// module only.
#pragma once

#include <string>

#include "engine/warpper/ar_scene.h"

namespace ae {

// Scenes have one camera that scripts reach; switching by name changes nothing.
inline void scene_switch_camera_by_name(ARScene*, const std::string&, bool) {}

// Any non-zero value turns the option on.
inline void scene_set_user_interaction_config(ARScene* self, const std::string& key, int value) {
    self->set_user_interaction_config(key, value != 0);
}

}  // namespace ae

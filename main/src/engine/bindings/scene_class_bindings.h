// What the scene's bindings do beyond calling one scene operation. Included by the generated
// module only.
#pragma once

#include "engine/warpper/ar_scene.h"

namespace ae {

// Written straight into the interaction settings: the platform hears of it only through
// set_user_interaction_config.
inline void scene_set_enable_touch_zone(ARScene* self, bool enable) {
    self->get_user_interaction_config().enable_touch_zone = enable ? 1 : 0;
}

inline bool scene_get_enable_touch_zone(ARScene* self) {
    return self->get_user_interaction_config().enable_touch_zone != 0;
}

// The scene keeps one handle per event id; a later call replaces it.
inline void scene_set_event_handler(ARScene* self, int event, int handle) {
    self->set_guidance_handler(static_cast<GuidanceState>(event), handle);
}

}  // namespace ae

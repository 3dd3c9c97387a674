// Poses the model case's model for the host's demo: every model render component of the current
// scene gets the animation time of a frame, looping over the model's frames, as the model animation
// executor writes it. It stands in
// until case scripts start that executor themselves.
#include <jni.h>

#include <cmath>

#include "engine/base/application/ar_engine.h"
#include "engine/log/log.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"

namespace {

int pose(ae::Entity& entity, float frame) {
    int posed = 0;
    if (auto* pod = static_cast<ae::PodRenderComponent*>(entity.find_component(ae::COMPONENT_POD_RENDER))) {
        // The animation loops, as the executor plays it by default.
        pod->set_current_time(pod->get_time_per_frame() * std::fmod(frame, float(pod->get_frame_count())));
        ++posed;
    }
    for (ae::Entity* child : entity.get_children()) posed += pose(*child, frame);
    return posed;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vantrel_ar_lumivo_host_ModelWorld_nativeShowFrame(JNIEnv*, jclass, jfloat frame) {
    if (!std::isfinite(frame) || frame < 0.0f) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "model world: frame %g is not a frame\n", double(frame));
        return 0;
    }
    ae::ARScene* current = ae::get_current_ar_scene();
    ae::WorldScene* world = current ? current->get_world_scene() : nullptr;
    if (!world) return 0;
    int posed = 0;
    for (ae::Entity* entity : world->get_entities()) posed += pose(*entity, frame);
    return posed;
}

}  // extern "C"

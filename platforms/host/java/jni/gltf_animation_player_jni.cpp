// Plays the glTF clips of the current case scene for the host's demo and checks, one frame at a
// time: every animation component of the scene's entities samples each of its clips at frame / 30
// seconds (held at the clip's end), nodes and morph weights alike, through the calls the glTF and
// blend-shape animation executors make every frame. It stands in until animation sessions of the
// scene scripting API let a case start its clips through those executors; this goes then.
#include <jni.h>

#include <string>
#include <vector>

#include "engine/base/application/ar_engine.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"

namespace {

constexpr uint16_t k_frames_per_second = 30;

int play(ae::Entity& entity, float frame) {
    int played = 0;
    for (ae::BaseComponent* component : entity.get_components()) {
        if (component->get_type_id() != ae::COMPONENT_ANIMATION) continue;
        auto& animation = *static_cast<ae::AnimationComponent*>(component);
        animation.set_frame_rate(k_frames_per_second);
        for (const std::string& clip : animation.get_clip_names()) {
            if (animation.get_clip_duration(clip) <= 0.0f) continue;
            const float time = animation.frame_to_time(clip, frame);
            animation.set_blend_weight(1.0f);
            animation.apply_node_clip(clip, time);
            animation.apply_blend_shape_clip(clip, time);
        }
        ++played;
    }
    if (ae::BindingComponent* binding = entity.get_binding()) {
        for (ae::Entity* child : binding->get_children()) played += play(*child, frame);
    }
    return played;
}

}  // namespace

extern "C" {

// Gives the number of animation components played; 0 when the case has no scene with a world.
JNIEXPORT jint JNICALL Java_com_vantrel_ar_lumivo_host_GltfAnimationPlayer_nativeApplyFrame(JNIEnv*, jclass,
                                                                                            jint frame) {
    ae::ARScene* current = ae::get_current_ar_scene();
    ae::WorldScene* world = current ? current->get_world_scene() : nullptr;
    if (!world || frame < 0) return 0;
    int played = 0;
    for (ae::Entity* entity : world->get_entities()) played += play(*entity, float(frame));
    return played;
}

}  // extern "C"

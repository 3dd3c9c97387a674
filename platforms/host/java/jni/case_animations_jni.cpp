// Starts the animations of the current case scene's glTF models for the host's demo, as a case
// script's animation session does: once, every clip of every glTF animation component is handed to
// a glTF executor (when it keys nodes) and a blend-shape executor (when it keys morph weights), and
// every model render component to a model executor, all looping without end; from then on the
// world's frames step them through their entities' action queues. A probe queued beside them on
// each animated entity keeps the frame steps that queue got, so the checks can expect the poses
// those steps give rather than the wall clock the demo saw. A case whose script starts its
// actions itself gets the probes alone.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_param.h"
#include "engine/animation/base_executor.h"
#include "engine/animation/clip_animation_executor.h"
#include "engine/animation/executor_param.h"
#include "engine/animation/pod_animation_executor.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/utils/timer.h"
#include "engine/log/log.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"

namespace {

using Steps = std::vector<uint32_t>;

// The model plays this many of its frames a second whatever its file's rate: the model executor
// advances speed x ms / rate frames a step.
constexpr float k_model_frames_per_second = 30.0f;

// Keeps every step its queue hands it; of no action type the queue weighs the others against.
class StepProbe : public ae::BaseExecutor {
public:
    explicit StepProbe(std::shared_ptr<Steps> steps) : _steps(std::move(steps)) {}

    uint32_t setup(std::unique_ptr<ae::ExecutorParam> param) override {
        ae::ActionInfo& info = param->action_info;
        adopt(std::move(param), info);
        return join_queue();
    }
    void update(uint32_t, uint32_t elapsed_ms) override { _steps->push_back(elapsed_ms); }

private:
    std::shared_ptr<Steps> _steps;
};

// The probes of the animations started last; render thread only.
std::vector<std::shared_ptr<Steps>>& probes() {
    static std::vector<std::shared_ptr<Steps>> s_probes;
    return s_probes;
}

// Ids come from the engine's one id source, which gives 0 (never an action's) first.
uint32_t draw_id() {
    int id = ae::Timer::next_id();
    while (id <= 0) id = ae::Timer::next_id();
    return uint32_t(id);
}

std::unique_ptr<ae::AnimationParam> loop_record(const ae::Entity& entity, int32_t type, const std::string& clip,
                                                float speed) {
    auto record = std::make_unique<ae::AnimationParam>(0, -1, -1, clip, 0, speed, 0.0f);
    record->id = draw_id();
    record->action_info.action_type = type;
    record->action_info.node_name = entity.get_name();
    return record;
}

bool keys(const ae::AnimationClip& clip, bool weights) {
    for (const ae::AnimationChannel& channel : clip.channels) {
        const bool node = !channel.translation_keys.empty() || !channel.rotation_keys.empty() || !channel.scale_keys.empty();
        if (weights ? !channel.weight_keys.empty() : node) return true;
    }
    return false;
}

int start_clips(ae::Entity& entity, ae::AnimationComponent& animation) {
    int started = 0;
    for (const std::string& name : animation.get_clip_names()) {
        const ae::AnimationClip* clip = animation.find_clip(name);
        if (keys(*clip, false)) {
            started += launch_executor(std::make_unique<ae::GLTFAnimationExecutor>(&animation),
                                       loop_record(entity, ae::k_action_skeletal, name, 1.0f)) != 0;
        }
        if (keys(*clip, true)) {
            started += launch_executor(std::make_unique<ae::BsAnimationExecutor>(&animation),
                                       loop_record(entity, ae::k_action_blend_shape, name, 1.0f)) != 0;
        }
    }
    return started;
}

int start_model(ae::Entity& entity, ae::PodRenderComponent& pod) {
    const uint32_t file_rate = pod.get_frame_rate();
    const float rate = float(file_rate ? file_rate : ae::PodAnimationExecutor::k_default_frame_rate);
    const float speed = k_model_frames_per_second * rate / 1000.0f;
    return launch_executor(std::make_unique<ae::PodAnimationExecutor>(&pod),
                           loop_record(entity, ae::k_action_skeletal, std::string(), speed)) != 0;
}

bool named_in_line(const ae::WorldScene& world, const ae::Entity& entity) {
    const ae::Entity* named = world.find_entity_by_name(entity.get_name());
    for (const ae::Entity* at = &entity; at; at = at->get_parent()) {
        if (at == named) return true;
    }
    return false;
}

// The probe keeps the steps of an entity's queue from the next frame on.
bool probe(ae::Entity& entity) {
    auto steps = std::make_shared<Steps>();
    auto record = std::make_unique<ae::ExecutorParam>();
    record->id = draw_id();
    record->action_info.node_name = entity.get_name();
    if (launch_executor(std::make_unique<StepProbe>(steps), std::move(record)) == 0) return false;
    probes().push_back(std::move(steps));
    return true;
}

// With `launch`, starts the entity's animations and probes it when any started; without, probes
// every entity whose queue already runs something (its case's script started that). The count of
// executors started, or of probes.
int start(ae::WorldScene& world, ae::Entity& entity, bool launch) {
    int started = 0;
    // An action reaches its entity by name, so its queue is the first entity of that name: a model's
    // root node shares its name with the model's own entity above it, whose queue then steps it.
    // One shadowed by an entity outside its line could outlive what it plays, and is left alone.
    if (named_in_line(world, entity) && !launch) {
        if (entity.get_executors().size() > 0) started += probe(entity) ? 1 : 0;
    } else if (named_in_line(world, entity)) {
        for (ae::BaseComponent* component : entity.get_components()) {
            if (component->get_type_id() == ae::COMPONENT_ANIMATION) {
                started += start_clips(entity, *static_cast<ae::AnimationComponent*>(component));
            } else if (component->get_type_id() == ae::COMPONENT_POD_RENDER) {
                started += start_model(entity, *static_cast<ae::PodRenderComponent*>(component));
            }
        }
        if (started > 0) probe(entity);
    }
    for (ae::Entity* child : entity.get_children()) started += start(world, *child, launch);
    return started;
}

int start_all(bool launch) {
    probes().clear();
    ae::ARScene* current = ae::get_current_ar_scene();
    ae::WorldScene* world = current ? current->get_world_scene() : nullptr;
    if (!world) return 0;
    int started = 0;
    for (ae::Entity* entity : world->get_entities()) started += start(*world, *entity, launch);
    return started;
}

}  // namespace

extern "C" {

// Gives the number of executors started; 0 when the case has no scene with a world or nothing to
// play.
JNIEXPORT jint JNICALL Java_com_vantrel_ar_lumivo_host_CaseAnimations_nativeStart(JNIEnv*, jclass) {
    return start_all(true);
}

// Gives the number of entities probed; 0 when the case has no scene with a world or nothing to
// animate.
JNIEXPORT jint JNICALL Java_com_vantrel_ar_lumivo_host_CaseAnimations_nativeProbe(JNIEnv*, jclass) {
    return start_all(false);
}

// The frame steps, in milliseconds, the animated entities' queues got since the last call; null
// when nothing was started or the queues got different steps.
JNIEXPORT jintArray JNICALL Java_com_vantrel_ar_lumivo_host_CaseAnimations_nativeTakeSteps(JNIEnv* env, jclass) {
    std::vector<std::shared_ptr<Steps>>& all = probes();
    if (all.empty()) return nullptr;
    const Steps steps = *all.front();
    bool same = true;
    for (const std::shared_ptr<Steps>& probe : all) {
        same = same && *probe == steps;
        probe->clear();
    }
    if (!same) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "case animations: the entities' queues got different frame steps\n");
        return nullptr;
    }
    jintArray answer = env->NewIntArray(jsize(steps.size()));
    if (!answer) return nullptr;
    std::vector<jint> values(steps.begin(), steps.end());
    env->SetIntArrayRegion(answer, 0, jsize(values.size()), values.data());
    return answer;
}

}  // extern "C"

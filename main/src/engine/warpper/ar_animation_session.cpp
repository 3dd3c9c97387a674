/*
 * Turns an animation type and a parameter map into a session holding one executor and its record,
 * and keeps sessions in per-node controllers. create_animation_session runs the session's set_up.
 * For the model kinds it also asks each bound child's controller for a session of the same type
 * and groups those under it. It then enters the session in one process-wide registry. Executors
 * and groups report their ends to the static on_session_end, which reaches sessions only through
 * that registry, so the controller's destructor removes each session from it before deleting it.
 */
#include "engine/warpper/ar_animation_session.h"

#include <glm/vec3.hpp>

#include "engine/animation/animation_param.h"
#include "engine/animation/clip_animation_executor.h"
#include "engine/animation/curve.h"
#include "engine/animation/pod_animation_executor.h"
#include "engine/animation/rigid_animation_executor.h"
#include "engine/animation/rigid_animation_param.h"
#include "engine/animation/rotate_motion.h"
#include "engine/animation/scale_motion.h"
#include "engine/animation/translate_motion.h"
#include "engine/animation/vertex_animation_executor.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/action_session_registry.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"
#include "engine/warpper/node_registry.h"

namespace ae {

namespace {

// A function-local static shared by every controller in the process; a session outside it receives
// no end report.
ActionSessionRegistry& live_sessions() {
    static ActionSessionRegistry registry;
    return registry;
}

// Exact comparison: an all-zero vector counts as not given, which selects the target-only motion
// constructors and the linear curve in set_up_rigid.
bool is_zero(const glm::vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

glm::vec3 vec3_of(const MapData& params, const char* key) { return params.get_vec3(key).to_glm(); }

bool has_child_sessions(const std::string& type) {
    return type == "model" || type == "vertex_animation" || type == "blend_shape";
}

// The child entity's node: the one that already stands for it, else the scene's.
ARNode* node_of(ARScene& scene, Entity* child) {
    if (ARNode* node = registered_node(child)) return node;
    ARNode* node = scene.node_with_name(child->get_name());
    // A name lookup may find another entity of that name, so the scene's node is taken only when
    // it wraps this very entity.
    return node && node->get_entity() == child ? node : nullptr;
}

}  // namespace

ARAnimationSession::ARAnimationSession() {
    enter_live_wrapper(this, WrapperKind::AnimationSession);
    // Adds "animation_type" beside the properties the base constructor already declared.
    ARAnimationSession::declare_properties();
}

void ARAnimationSession::on_get_property(const std::string& key, const std::string& group, const std::string& name,
                                         void* out) {
    if (key == "animation_type") {
        *static_cast<std::string*>(out) = _animation_type;
        return;
    }
    ARBaseActionSession::on_get_property(key, group, name, out);
}

void ARAnimationSession::declare_properties() { declare_property("animation_type", typeid(std::string)); }

bool ARAnimationSession::set_up(const std::string& host_name, const std::string& type, PodRenderComponent* pod_render,
                                AnimationComponent* animation, GltfRenderComponent* gltf_render,
                                const MapData* params, const EndCallback& end_callback) {
    set_host_name(host_name);
    _animation_type = type;
    if (!params) return false;
    int repeat_count = params->get_int_or("repeat_count", 1);
    // Zero or negative counts become -1: repeat_count 0 gives -1, while 3 stays 3.
    if (repeat_count < 1) repeat_count = -1;
    // A missing or unknown strategy name reads code 0 and is entered in this session's table.
    const int forward = forward_strategy(params->get_string_or("forward_conflict_solving_strategy", ""));
    const int backward = backward_strategy(params->get_string_or("backward_conflict_solving_strategy", ""));
    bool made = false;
    switch (fnv1a_64(type)) {
        case fnv1a_64("rigid"):
            made = set_up_rigid(*params, repeat_count, forward, backward);
            break;
        case fnv1a_64("model"):
            made = set_up_clip(*params, false, pod_render, animation, repeat_count, forward, backward);
            break;
        case fnv1a_64("blend_shape"):
            // No pod component is passed, so a blend-shape clip always needs the animation
            // component.
            made = set_up_clip(*params, true, nullptr, animation, repeat_count, forward, backward);
            break;
        case fnv1a_64("vertex_animation"): {
            if (!gltf_render) return false;
            // In set_up_clip's argument order: the repeat count, frames 0 to 0, no take, blend
            // type 0, and zero speed and blend time.
            auto record = std::make_unique<AnimationParam>(repeat_count, 0, 0, "", 0, 0.0f, 0.0f);
            record->action_info = {k_action_vertex, forward, backward, 0, host_name, 0};
            // The glTF render component keeps no baked vertex frames yet: the executor plays an
            // empty set, which ends its cycle at once.
            adopt_executor(std::make_unique<VertexAnimationExecutor>(nullptr), std::move(record));
            made = true;
            break;
        }
        case fnv1a_64("alpha"):
            // Fails without the error log that the default case writes.
            return false;
        default:
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "wrong animation type: %s\n", type.c_str());
            return false;
    }
    // executor() still returns the executor just adopted, since play has not handed it over yet.
    if (made) executor()->set_completion_callback(end_callback);
    return made;
}

bool ARAnimationSession::set_up_rigid(const MapData& params, int repeat_count, int forward, int backward) {
    const glm::vec3 from = vec3_of(params, "translate_from");
    const glm::vec3 to = vec3_of(params, "translate_to");
    const float rotate_to = params.get_float_or("rotate_to", 0.0f);
    const glm::vec3 axis = vec3_of(params, "rotate_axis");
    const glm::vec3 scale_from = vec3_of(params, "scale_from");
    const glm::vec3 scale_to = vec3_of(params, "scale_to");
    const glm::vec3 points[4] = {vec3_of(params, "bezier_ctrl_0"), vec3_of(params, "bezier_ctrl_1"),
                                 vec3_of(params, "bezier_ctrl_2"), vec3_of(params, "bezier_ctrl_3")};
    std::unique_ptr<AnimationMotion> motion;
    int32_t kind = 0;
    switch (fnv1a_64(params.get_string_or("rigid_anim_type", ""))) {
        case fnv1a_64("translate"): {
            std::unique_ptr<Curve> curve;
            // All four control points zero select a linear curve; otherwise a Bezier curve through
            // those points is used.
            if (is_zero(points[0]) && is_zero(points[1]) && is_zero(points[2]) && is_zero(points[3])) {
                curve = std::make_unique<LinearCurve>();
            } else {
                curve = std::make_unique<BezierCurve>(points[0], points[1], points[2], points[3]);
            }
            motion = is_zero(from) ? std::make_unique<TranslateMotion>(to, std::move(curve))
                                   : std::make_unique<TranslateMotion>(from, to, std::move(curve));
            kind = k_action_translate;
            break;
        }
        case fnv1a_64("rotate"):
            // rotate_to is in degrees, scaled by pi/180: 90 becomes about 1.5708 radians.
            motion = std::make_unique<RotateMotion>(axis, rotate_to * 0.017453292f);
            kind = k_action_rotate;
            break;
        case fnv1a_64("scale"):
            motion = is_zero(scale_from) ? std::make_unique<ScaleMotion>(scale_to)
                                         : std::make_unique<ScaleMotion>(scale_from, scale_to);
            kind = k_action_scale;
            break;
        default:
            // A missing or unknown rigid_anim_type fails before any executor is adopted.
            return false;
    }
    MotionParam& timing = motion->get_motion_param();
    timing.duration = params.get_int_or("duration", 1000);
    timing.repeat_count = repeat_count;
    timing.start_offset = params.get_int_or("start_offset", 0);
    timing.forward = params.get_int_or("forward_direction", 1) != 0;
    // Only the exact strings "bounce" and "reverse" select 1; anything else, a missing key
    // included, gives 0.
    timing.interpolation_type = params.get_string_or("interp_type", "") == "bounce" ? 1 : 0;
    timing.repeat_mode = params.get_string_or("repeat_mode", "") == "reverse" ? 1 : 0;
    const int delay = params.get_int_or("delay", 0);
    // A negative delay is clamped before widening: -50 becomes 0, while 200 stays 200.
    timing.action_info = {kind, forward, backward, uint64_t(delay < 0 ? 0 : delay), host_name(), 0};
    auto record = std::make_unique<RigidAnimationParam>(std::move(motion));
    record->action_info = timing.action_info;
    adopt_executor(std::make_unique<RigidAnimationExecutor>(), std::move(record));
    return true;
}

bool ARAnimationSession::set_up_clip(const MapData& params, bool blend_shape, PodRenderComponent* pod_render,
                                     AnimationComponent* animation, int repeat_count, int forward, int backward) {
    // Either component suffices; with both, the pod path below is taken.
    if (!pod_render && !animation) return false;
    // With no clip name, start_frame and end_frame come straight from params, defaulting to -1.
    const std::string clip = params.get_string_or("animation_chip", "");
    int start = params.get_int_or("start_frame", -1);
    int end = params.get_int_or("end_frame", -1);
    std::unique_ptr<BaseExecutor> made;
    if (pod_render) {
        if (!clip.empty() && !pod_render->find_clip(clip, start, end)) return false;
        made = std::make_unique<PodAnimationExecutor>(pod_render);
    } else {
        if (!clip.empty()) {
            if (!animation->has_frame_range(clip)) return false;
            // A named clip's stored range replaces any frames given in params.
            const AnimationFrameRange range = animation->find_frame_range(clip);
            start = range.start_frame;
            end = range.end_frame;
        }
        if (blend_shape) {
            made = std::make_unique<BsAnimationExecutor>(animation);
        } else {
            made = std::make_unique<GLTFAnimationExecutor>(animation);
        }
    }
    auto record = std::make_unique<AnimationParam>(repeat_count, start, end, params.get_string_or("take", ""),
                                                   params.get_int_or("blend_type", 0),
                                                   params.get_float_or("speed", 1.0f),
                                                   params.get_float_or("blend_time", 0.0f));
    record->_name = clip;
    // The action kind follows the blend_shape flag, not which executor was made.
    record->action_info = {blend_shape ? k_action_blend_shape : k_action_skeletal, forward, backward, 0, host_name(),
                           0};
    adopt_executor(std::move(made), std::move(record));
    return true;
}

ARAnimationController::ARAnimationController() { enter_live_wrapper(this, WrapperKind::AnimationController); }

// Sessions leave front to back. Each is taken out of the vector and the registry before its
// unique_ptr deletes it at the end of the iteration, so no end report reaches a deleted session.
ARAnimationController::~ARAnimationController() {
    leave_live_wrapper(this);
    while (!_sessions.empty()) {
        std::unique_ptr<ARAnimationSession> session = std::move(_sessions.front());
        _sessions.erase(_sessions.begin());
        live_sessions().remove(session.get());
    }
}

void ARAnimationController::set_components(PodRenderComponent* pod_render, AnimationComponent* animation,
                                           BindingComponent* binding, GltfRenderComponent* gltf_render) {
    _pod_render = pod_render;
    _animation = animation;
    _binding = binding;
    _gltf_render = gltf_render;
}

ARAnimationSession* ARAnimationController::create_animation_session(const std::string& type, const MapData* params) {
    // make_room decides, from this controller's sessions and the registry, whether another session
    // fits.
    if (!_capacity.make_room(_sessions, live_sessions(), _name)) return nullptr;
    auto session = std::make_unique<ARAnimationSession>();
    const bool has_executor =
        session->set_up(_name, type, _pod_render, _animation, _gltf_render, params, &ARAnimationController::on_session_end);
    // Children are gathered even when the node's own set-up failed, so a node without a clip of
    // its own can still drive them.
    if (has_child_sessions(type)) add_child_sessions(*session, type, params);
    // Dropping the session here unlinks any children made above; they stay owned by their
    // controllers and entered in the registry.
    if (!has_executor && session->get_children().empty()) return nullptr;
    // The group's end, reported when its last child leaves, also reaches on_session_end.
    session->set_end_callback(&ARAnimationController::on_session_end);
    // Entered before being stored; once played, end reports find it by its id.
    live_sessions().add(session.get());
    _sessions.push_back(std::move(session));
    return _sessions.back().get();
}

void ARAnimationController::add_child_sessions(ARAnimationSession& session, const std::string& type,
                                               const MapData* params) {
    // Without a current ARScene or a binding component, the session gets no children.
    auto* scene = dynamic_cast<ARScene*>(world_current_scene());
    if (!scene || !_binding) return;
    // The children's set-ups may reach back into this tree: walk the list as it is now.
    const std::vector<Entity*> children = _binding->get_children();
    for (Entity* child : children) {
        ARNode* node = node_of(*scene, child);
        if (!node) continue;
        // Each child's controller builds a session of the same type and params, gathering that
        // child's own children in turn; a null result is skipped.
        if (ARAnimationSession* made = node->get_animation_controller()->create_animation_session(type, params)) {
            session.add_child_session(made);
        }
    }
}

ARAnimationSession* ARAnimationController::find_session(unsigned int id) const {
    // An ended or never-played session answers id 0, so it is never found.
    if (id == 0) return nullptr;
    for (const auto& session : _sessions) {
        if (session->session_id() == id) return session.get();
    }
    return nullptr;
}

void ARAnimationController::on_session_end(unsigned int id, InsRunResult result) {
    // The registry finds the live session of that id, runs its notify_end, drops it and counts the
    // report; an unknown id does nothing.
    live_sessions().deliver_end(id, result);
}

size_t ARAnimationController::live_session_count() { return live_sessions().size(); }

}  // namespace ae

// The node's media and animation operations: each builds the parameter map of its kind, asks the
// matching controller for a session and plays it.
#include <string>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/animation_param.h"
#include "engine/animation/motion_params.h"
#include "engine/animation/play_music_executor.h"
#include "engine/animation/play_video_executor.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/string_utils.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

// The mark the scene gives the mesh-less entities it makes for video and image sequences.
constexpr int k_media_node_kind = 2;
constexpr int k_video_texture_kind = 1;

// Starts a session the controller made and returns its id. A null session returns 0, and every
// play method in this file passes that 0 back as its failure value.
unsigned int play_session(ARBaseActionSession* session) {
    if (!session) return 0;
    session->play();
    return session->session_id();
}

// Both strategies of the priority config are written by name, through forward_strategy_name and
// backward_strategy_name. Each session map that honours priorities carries the pair.
void put_strategies(MapData& params, const ActionPriorityConfig& config) {
    params.put_string("forward_conflict_solving_strategy", forward_strategy_name(config.forward_logic));
    params.put_string("backward_conflict_solving_strategy", backward_strategy_name(config.backward_logic));
}

// The timing every motion record carries; a repeat count of 0 means once and is written back so.
MapData rigid_params(const char* kind, MotionTiming& timing, const ActionPriorityConfig& config) {
    if (timing._repeat_max_count == 0) timing._repeat_max_count = 1;
    MapData params;
    params.put_string("rigid_anim_type", kind);
    params.put_int("duration", timing._duration);
    params.put_int("delay", timing._delay);
    params.put_int("repeat_count", timing._repeat_max_count);
    // Repeat mode 0 maps to "restart" and any other value to "reverse". Interpolator type 1 maps
    // to "bounce" and any other value to "linear".
    params.put_string("repeat_mode", timing._repeat_mode == 0 ? "restart" : "reverse");
    params.put_string("interp_type", timing._interpolater_type == 1 ? "bounce" : "linear");
    params.put_int("start_offset", timing._start_offset);
    params.put_int("forward_direction", timing._forward_direction);
    put_strategies(params, config);
    return params;
}

MapData playback_params(int repeat_count, float delay, int is_remote, int from_time,
                        const ActionPriorityConfig& config) {
    MapData params;
    params.put_int("repeat_count", repeat_count);
    // The float delay is truncated to an int, so 1.9 is sent as 1 and -0.5 as 0.
    params.put_int("delay", int(delay));
    params.put_int("is_remote", is_remote);
    params.put_int("from_time", from_time);
    put_strategies(params, config);
    return params;
}

// These are the playback values shared by all model-clip sessions. Callers add either a frame
// range or a clip name to the map.
MapData clip_params(float speed, int repeat_count, int blend_type, float blend_time) {
    MapData params;
    params.put_int("repeat_count", repeat_count);
    params.put_float("speed", speed);
    params.put_float("blend_time", blend_time);
    params.put_int("blend_type", blend_type);
    return params;
}

// Searches depth-first, the entity before its children, and stops at the first hit. At each level
// only the POD render component is asked for the clip.
bool has_animation_clip(Entity* entity, const std::string& name) {
    auto* pod = static_cast<PodRenderComponent*>(entity->find_component(COMPONENT_POD_RENDER));
    if (pod && pod->has_clip(name)) return true;
    for (Entity* child : entity->get_children()) {
        if (has_animation_clip(child, name)) return true;
    }
    return false;
}

}  // namespace

// Refreshes the controller on each call. Its name becomes the node's name, or empty when there is
// no entity. The texture-only flag is set when the entity carries the media mark, and it keeps its
// previous value when there is no entity.
ARMediaController* ARNode::get_media_controller() {
    Entity* entity = get_entity();
    _media_controller.set_name(entity ? get_name() : std::string());
    if (entity) _media_controller.set_texture_only_host(entity->get_node_kind() == k_media_node_kind);
    return &_media_controller;
}

// Re-binds the POD, animation and glTF components and the entity's binding on every call, so a
// session created right after sees the entity's present components. With no entity, the controller
// keeps whatever it was bound to before.
ARAnimationController* ARNode::get_animation_controller() {
    if (Entity* entity = get_entity()) {
        _animation_controller.set_name(get_name());
        _animation_controller.set_components(
            static_cast<PodRenderComponent*>(entity->find_component(COMPONENT_POD_RENDER)),
            static_cast<AnimationComponent*>(entity->find_component(COMPONENT_ANIMATION)), entity->get_binding(),
            static_cast<GltfRenderComponent*>(entity->find_component(COMPONENT_GLTF_RENDER)));
    }
    return &_animation_controller;
}

// Returns 0 when the node has no entity or no session is created. Otherwise it returns the id of
// the audio session, which is already playing.
unsigned int ARNode::play_audio(const ActionPriorityConfig& config, const std::string& path, int repeat_count,
                                float delay, int is_remote, int from_time) {
    if (!get_entity()) return 0;
    const MapData params = playback_params(repeat_count, delay, is_remote, from_time, config);
    return play_session(get_media_controller()->create_media_session("audio", path, &params));
}

unsigned int ARNode::play_audio(const std::string& path, int repeat_count, float delay, int is_remote, int from_time) {
    // Uses a default-constructed priority config.
    return play_audio(ActionPriorityConfig(), path, repeat_count, delay, is_remote, from_time);
}

unsigned int ARNode::play_texture_video(const ActionPriorityConfig& config, const std::string& path,
                                        int repeat_count, float delay, int is_remote, int from_time) {
    Entity* entity = get_entity();
    if (!entity) return 0;
    const std::string& name = entity->get_name();
    // The checks run in order: path, entity name, texture. Each failing check logs and returns 0
    // before any session exists.
    if (path.empty()) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "empty video path on Entity :%s", name.c_str());
        return 0;
    }
    if (name.empty()) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "empty entity name");
        return 0;
    }
    // The texture is looked up by the entity name plus "_video_texture". For an entity named
    // "box", a ready resource "box_video_texture" must exist, or the video is not started.
    auto texture = ResourceManager::get_instance()->get_resource<Texture>(name + "_video_texture", k_video_texture_kind);
    if (!texture || !texture->is_available()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "video texture unavailable on Entity :%s\n", name.c_str());
        return 0;
    }
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "video is_remote :%d\n", is_remote);
    const MapData params = playback_params(repeat_count, delay, is_remote, from_time, config);
    return play_session(get_media_controller()->create_media_session("video", path, &params));
}

unsigned int ARNode::play_texture_video(const std::string& path, int repeat_count, float delay, int is_remote,
                                        int from_time) {
    return play_texture_video(ActionPriorityConfig(), path, repeat_count, delay, is_remote, from_time);
}

MapData ARNode::get_audio_play_info(unsigned int id) {
    Entity* entity = get_entity();
    // dynamic_cast gives null when the id names no executor or an executor of another kind, such
    // as a video id passed here. The result is then an empty map.
    auto* player = entity ? dynamic_cast<PlayMusicExecutor*>(entity->get_executor(id)) : nullptr;
    return player ? player->get_play_info() : MapData();
}

MapData ARNode::get_video_play_info(unsigned int id) {
    Entity* entity = get_entity();
    // Mirrors the audio case. An audio id, or an id with no executor, yields an empty map.
    auto* player = entity ? dynamic_cast<PlayVideoExecutor*>(entity->get_executor(id)) : nullptr;
    return player ? player->get_play_info() : MapData();
}

unsigned int ARNode::play_frame_animation(int repeat_count, float delay) {
    if (!get_entity()) return 0;
    MapData params;
    // A repeat count of 0 is sent as 1, as rigid_params does for motions. The delay is truncated
    // to an int.
    params.put_int("repeat_count", repeat_count == 0 ? 1 : repeat_count);
    params.put_int("delay", int(delay));
    return play_session(get_media_controller()->create_media_session("image_sequence", "place_holder", &params));
}

unsigned int ARNode::play_rigid_anim(TranslateMotionParam& motion, const ActionPriorityConfig& config) {
    if (!get_entity()) return 0;
    // rigid_params also rewrites the caller's repeat count of 0 to 1, because the motion is taken
    // by reference.
    MapData params = rigid_params("translate", motion, config);
    // Each point is parsed from the param's string by string_to_vec3. Every motion kind uses a
    // "rigid" session and is told apart by rigid_anim_type.
    params.put_vec3("translate_from", string_to_vec3(motion._src_xyz.c_str()));
    params.put_vec3("translate_to", string_to_vec3(motion._dst_xyz.c_str()));
    params.put_vec3("bezier_ctrl_0", string_to_vec3(motion._curve0_xyz.c_str()));
    params.put_vec3("bezier_ctrl_1", string_to_vec3(motion._curve1_xyz.c_str()));
    params.put_vec3("bezier_ctrl_2", string_to_vec3(motion._curve2_xyz.c_str()));
    params.put_vec3("bezier_ctrl_3", string_to_vec3(motion._curve3_xyz.c_str()));
    return play_session(get_animation_controller()->create_animation_session("rigid", &params));
}

unsigned int ARNode::play_rigid_anim(RotateMotionParam& motion, const ActionPriorityConfig& config) {
    if (!get_entity()) return 0;
    MapData params = rigid_params("rotate", motion, config);
    params.put_vec3("rotate_axis", string_to_vec3(motion._axis_xyz.c_str()));
    // The angles pass through unchanged, in whatever unit the motion param holds.
    params.put_float("rotate_from", motion._source_degree);
    params.put_float("rotate_to", motion._target_degree);
    return play_session(get_animation_controller()->create_animation_session("rigid", &params));
}

unsigned int ARNode::play_rigid_anim(ScaleMotionParam& motion, const ActionPriorityConfig& config) {
    if (!get_entity()) return 0;
    MapData params = rigid_params("scale", motion, config);
    params.put_vec3("scale_from", string_to_vec3(motion._src_xyz.c_str()));
    params.put_vec3("scale_to", string_to_vec3(motion._dst_xyz.c_str()));
    return play_session(get_animation_controller()->create_animation_session("rigid", &params));
}

unsigned int ARNode::play_rigid_anim(TranslateMotionParam& translate, RotateMotionParam& rotate,
                                     ScaleMotionParam& scale, const ActionPriorityConfig& translate_config,
                                     const ActionPriorityConfig& rotate_config,
                                     const ActionPriorityConfig& scale_config) {
    if (!get_entity()) return 0;
    // A sum of ids names no session: the first one made stands for the three.
    const unsigned int ids[] = {play_rigid_anim(translate, translate_config), play_rigid_anim(rotate, rotate_config),
                                play_rigid_anim(scale, scale_config)};
    // The braced list runs the three plays in the order translate, rotate, scale, and all three
    // run even when one fails. Example: ids {0, 7, 8} return 7, and {0, 0, 0} return 0.
    for (unsigned int id : ids) {
        if (id != 0) return id;
    }
    return 0;
}

unsigned int ARNode::play_pod_animation_all(float speed, bool loop, int start_frame, int end_frame, int blend_type,
                                            float blend_time) {
    // A loop value of true maps to repeat count 0 and false maps to 1. The call then defers to the
    // int overload.
    return play_pod_animation_all(speed, loop ? 0 : 1, start_frame, end_frame, blend_type, blend_time);
}

unsigned int ARNode::play_pod_animation_all(float speed, int repeat_count, int start_frame, int end_frame,
                                            int blend_type, float blend_time) {
    if (!get_entity()) return 0;
    // This overload uses the frame-range form. The clip-name overloads send "animation_chip"
    // instead of start and end frames.
    MapData params = clip_params(speed, repeat_count, blend_type, blend_time);
    params.put_int("start_frame", start_frame);
    params.put_int("end_frame", end_frame);
    return play_session(get_animation_controller()->create_animation_session("model", &params));
}

unsigned int ARNode::play_pod_animation_all(float speed, bool loop, const std::string& clip, int blend_type,
                                            float blend_time) {
    // Same bool-to-count mapping as the frame-range form: true becomes 0 and false becomes 1.
    return play_pod_animation_all(speed, loop ? 0 : 1, clip, blend_type, blend_time);
}

unsigned int ARNode::play_pod_animation_all(float speed, int repeat_count, const std::string& clip, int blend_type,
                                            float blend_time) {
    if (!get_entity()) return 0;
    MapData params = clip_params(speed, repeat_count, blend_type, blend_time);
    params.put_string("animation_chip", clip);
    return play_session(get_animation_controller()->create_animation_session("model", &params));
}

int ARNode::play_pod_animation_all(const AnimationParam& param, const ActionPriorityConfig& config) {
    Entity* entity = get_entity();
    if (!entity) return 0;
    // Returns 0 when there is no entity, and -1 when a named clip is on none of the entity's POD
    // components. An empty name skips the check and plays by frame range alone.
    if (!param._name.empty() && !has_animation_clip(entity, param._name)) return -1;
    MapData params = clip_params(param._speed, param._repeat_count, param.blend_type, param.blend_time);
    params.put_int("start_frame", param._start);
    params.put_int("end_frame", param._end);
    params.put_string("animation_chip", param._name);
    // Among the model-clip overloads, only this one adds the conflict strategies.
    put_strategies(params, config);
    // The unsigned session id is cast to int, so 0 still means no session was started.
    return int(play_session(get_animation_controller()->create_animation_session("model", &params)));
}

namespace {

ARBaseActionSession* find_action(ARMediaController& media, ARAnimationController& animation, unsigned int id) {
    // Media sessions are searched first. An id present in both controllers therefore resolves to
    // the media session.
    if (ARBaseActionSession* session = media.find_session(id)) return session;
    return animation.find_session(id);
}

}  // namespace

void ARNode::pause_action(unsigned int id) {
    if (!get_entity()) return;
    if (ARBaseActionSession* session = find_action(_media_controller, _animation_controller, id)) session->pause();
}

void ARNode::resume_action(unsigned int id) {
    if (!get_entity()) return;
    // Resuming calls play on the session, the same call that first started it.
    if (ARBaseActionSession* session = find_action(_media_controller, _animation_controller, id)) session->play();
}

void ARNode::stop_action(unsigned int id) {
    if (!get_entity()) return;
    if (ARBaseActionSession* session = find_action(_media_controller, _animation_controller, id)) session->stop();
}

void ARNode::set_action_completion_handler(unsigned int id, int handler) {
    if (!get_entity()) return;
    // Unlike find_action, this sets the handler in both controllers. A matching session in each
    // one receives it, animation first.
    if (ARBaseActionSession* session = _animation_controller.find_session(id)) session->set_completion_handler(handler);
    if (ARBaseActionSession* session = _media_controller.find_session(id)) session->set_completion_handler(handler);
}

}  // namespace ae

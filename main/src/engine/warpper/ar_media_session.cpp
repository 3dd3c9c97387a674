/*
 * Builds media sessions for script nodes and keeps them registered while they live.
 * ARMediaController::create_media_session checks the parameter table and the capacity, then
 * ARMediaSession::set_up records the media type, seeds a default status, and hands an executor
 * plus its parameter record to the base session: music or video playback for audio and video,
 * frame pictures for image sequences. The session's key-value properties read that status back,
 * from the running executor's play information for audio and video, and from the seeded values
 * otherwise. Session ends reach the shared registry through the static on_session_end, and the
 * controller's destructor removes its sessions from that registry.
 */
#include "engine/warpper/ar_media_session.h"

#include <cstdio>
#include <cstdlib>

#include "engine/animation/frame_picture_executor.h"
#include "engine/animation/media_play_param.h"
#include "engine/animation/play_music_executor.h"
#include "engine/animation/play_video_executor.h"
#include "engine/animation/play_video_param.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/warpper/action_session_registry.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

// Sent to the platform when an audio session is set up, carrying its url and remote flag.
constexpr int k_audio_source_message = 1014;
// Resource kinds passed to get_resource when the video and image-sequence textures are looked up
// by name.
constexpr int k_video_texture_kind = 1;
constexpr int k_sequence_texture_kind = 4;

// A function-local static, so one registry is created on first use and shared by every controller;
// the static on_session_end and live_session_count reach sessions only through it.
ActionSessionRegistry& live_sessions() {
    static ActionSessionRegistry registry;
    return registry;
}

// A status value as the platform reports it (text) or as the initial status holds it.
int status_int(const MapData& source, const char* key) {
    // Text is parsed as base 10: "12.5s" gives 12, and "abc" gives 0 because nothing was consumed.
    // The range check guards the narrowing from long to int.
    if (const std::string* text = source.get_string_p(key)) {
        char* end = nullptr;
        const long value = std::strtol(text->c_str(), &end, 10);
        return end != text->c_str() && value >= INT32_MIN && value <= INT32_MAX ? int(value) : 0;
    }
    // Non-text values, as in the seeded _status, are read as ints with a default of 0.
    return source.get_int_or(key, 0);
}

// Same scheme for floats: text such as "0.75" gives 0.75, and unparsable text gives 0.
float status_float(const MapData& source, const char* key) {
    if (const std::string* text = source.get_string_p(key)) {
        float value = 0.0f;
        return std::sscanf(text->c_str(), "%f", &value) == 1 ? value : 0.0f;
    }
    return source.get_float_or(key, 0.0f);
}

// A missing or empty status reads as "unstarted", the same value set_up seeds.
std::string status_text(const MapData& source, const char* key) {
    std::string text = source.get_string(key);
    return text.empty() ? "unstarted" : text;
}

}  // namespace

ARMediaSession::ARMediaSession() {
    enter_live_wrapper(this, WrapperKind::MediaSession);
    ARMediaSession::declare_properties();
}

// Declares the seven keys that on_get_property answers itself; any other key falls through to the
// base session.
void ARMediaSession::declare_properties() {
    declare_property("media_type", typeid(std::string));
    declare_property("duration", typeid(int));
    declare_property("play_status", typeid(std::string));
    declare_property("play_progress", typeid(float));
    declare_property("buffer_status", typeid(std::string));
    declare_property("buffer_progress", typeid(float));
    declare_property("texture_id", typeid(int));
}

// Image-sequence sessions always read the seeded _status. For audio and video, the dynamic_cast
// yields null while no media executor runs, and the seeded values are used then.
MapData ARMediaSession::status_source() const {
    if (_media_type == "video" || _media_type == "audio") {
        if (auto* media = dynamic_cast<MediaExecutor*>(executor())) return media->get_play_info();
    }
    return _status;
}

void ARMediaSession::on_get_property(const std::string& key, const std::string& group, const std::string& name,
                                     void* out) {
    // Switches on FNV-1a hashes; case labels must be constant expressions, so fnv1a_64 is
    // evaluated at compile time there, and two labels with equal hashes would not compile.
    switch (fnv1a_64(key)) {
        case fnv1a_64("media_type"):
            *static_cast<std::string*>(out) = _media_type;
            return;
        case fnv1a_64("duration"):
            *static_cast<int*>(out) = status_int(status_source(), "duration");
            return;
        case fnv1a_64("play_status"):
            *static_cast<std::string*>(out) = status_text(status_source(), "play_status");
            return;
        case fnv1a_64("play_progress"):
            *static_cast<float*>(out) = status_float(status_source(), "play_progress");
            return;
        case fnv1a_64("buffer_status"):
            *static_cast<std::string*>(out) = status_text(status_source(), "buffer_status");
            return;
        case fnv1a_64("buffer_progress"):
            *static_cast<float*>(out) = status_float(status_source(), "buffer_progress");
            return;
        case fnv1a_64("texture_id"):
            *static_cast<int*>(out) = _texture_id;
            return;
        default:
            ARBaseActionSession::on_get_property(key, group, name, out);
    }
}

void ARMediaSession::jump(unsigned int frame) {
    // With no executor running, the frame is dropped.
    if (BaseExecutor* running = executor()) running->jump(frame);
}

bool ARMediaSession::set_up(const std::string& host_name, const std::string& media_type, const std::string& path,
                            const MapData& params, const EndCallback& end_callback) {
    // The status is seeded before the path check, so even a refused session reads back "unstarted"
    // and zero progress.
    set_host_name(host_name);
    _media_type = media_type;
    _status.put_int("duration", 0);
    _status.put_string("play_status", "unstarted");
    _status.put_float("play_progress", 0.0f);
    _status.put_string("buffer_status", "unstarted");
    _status.put_float("buffer_progress", 0.0f);
    if (path.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "media path can not be empty\n");
        return false;
    }
    const int forward = forward_strategy(params.get_string_or("forward_conflict_solving_strategy", ""));
    const int backward = backward_strategy(params.get_string_or("backward_conflict_solving_strategy", ""));
    switch (fnv1a_64(media_type)) {
        case fnv1a_64("image_sequence"):
            set_up_image_sequence(path, params, forward, backward);
            break;
        case fnv1a_64("video"):
        case fnv1a_64("audio"):
            if (!set_up_playback(path, params, forward, backward)) return false;
            break;
        default:
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "wrong media type: %s\n", media_type.c_str());
            return false;
    }
    // Each branch that reaches this line has adopted an executor, so executor() is not null here.
    executor()->set_completion_callback(end_callback);
    return true;
}

bool ARMediaSession::set_up_playback(const std::string& path, const MapData& params, int forward, int backward) {
    const int repeat_count = params.get_int_or("repeat_count", 1);
    const int delay = params.get_int_or("delay", 0);
    const int from_time = params.get_int_or("from_time", 0);
    // Any non-zero is_remote is normalised to 1 for both the record and the audio message.
    const int is_remote = params.get_int_or("is_remote", 0) != 0 ? 1 : 0;
    // A remote path is used as the URL unchanged; a local one is resolved through the resource
    // manager.
    const std::string url = is_remote ? path : ResourceManager::get_instance()->get_resource_path(path);
    // The int delay goes into the action info through media_delay_ms, while the parameter records
    // receive the raw delay as a float.
    const ActionInfo info{_media_type == "audio" ? k_action_music : k_action_video, forward, backward,
                          uint64_t(media_delay_ms(float(delay))), host_name(), 0};
    if (_media_type == "audio") {
        auto record = std::make_unique<MediaPlayParam>(url, repeat_count, is_remote, from_time,
                                                       params.get_int_or("media_use_cache", 0), float(delay));
        record->action_info = info;
        adopt_executor(std::make_unique<PlayMusicExecutor>(), std::move(record));
        MapData source;
        source.put_string("url", url);
        source.put_int("is_remote", is_remote);
        // Sent once per audio session, at set-up, with the resolved url.
        ArBridge::get_instance()->send_message(k_audio_source_message, source);
        return true;
    }
    // Video needs the host's texture named "<host>_video_texture" to exist and be available;
    // without it no executor is adopted and create_media_session returns null.
    auto texture = ResourceManager::get_instance()->get_resource<Texture>(host_name() + "_video_texture",
                                                                          k_video_texture_kind);
    if (!texture || !texture->is_available()) return false;
    auto record = std::make_unique<PlayVideoParam>(url, repeat_count, is_remote, from_time, float(delay));
    record->action_info = info;
    adopt_executor(std::make_unique<PlayVideoExecutor>(), std::move(record));
    return true;
}

void ARMediaSession::set_up_image_sequence(const std::string& path, const MapData& params, int forward, int backward) {
    const int delay = params.get_int_or("delay", 0);
    // The record starts from fixed defaults, with pre_load taken from the params.
    auto record = std::make_unique<FrameRendererParam>(1, 0, 0, 0, 5, 30, params.get_int_or("pre_load", 0), path);
    for (const char* key : {"repeat_count", "start_number", "end_number", "frame_interval", "buffer_volume", "fps",
                            "pre_load"}) {
        // Each listed key present as an int overrides its default, so pre_load is applied a second
        // time here.
        if (const int* value = params.get_int(key)) record->set(key, *value);
    }
    // Unlike playback, the delay is used as it is, with negatives clamped: a delay of -50 becomes
    // 0.
    record->action_info = {k_action_image_sequence, forward, backward, uint64_t(delay < 0 ? 0 : delay), host_name(),
                           0};
    adopt_executor(std::make_unique<FramePictureExecutor>(), std::move(record));
    // Only texture-only hosts look up the sequence texture; elsewhere _texture_id stays -1.
    if (_texture_only_host) {
        auto texture = ResourceManager::get_instance()->get_resource<Texture>(host_name() + "_image_sequence_texture",
                                                                              k_sequence_texture_kind);
        _texture_id = texture ? int(texture->get_texture_id()) : 0;
    }
}

ARMediaController::ARMediaController() { enter_live_wrapper(this, WrapperKind::MediaController); }

// Leaves the live-wrapper set first, then moves sessions out one by one.
ARMediaController::~ARMediaController() {
    leave_live_wrapper(this);
    while (!_sessions.empty()) {
        std::unique_ptr<ARMediaSession> session = std::move(_sessions.front());
        _sessions.erase(_sessions.begin());
        // Each session is removed from the shared registry while still alive and is destroyed at
        // the end of the loop body, so the registry never holds a freed session.
        live_sessions().remove(session.get());
    }
}

ARMediaSession* ARMediaController::create_media_session(const std::string& media_type, const std::string& path,
                                                        const MapData* params) {
    if (!params) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "media session %s of %s needs a parameter table\n", media_type.c_str(),
               _name.c_str());
        return nullptr;
    }
    // Capacity is checked against this controller's sessions and the shared registry; if it fails,
    // creation ends with null before any session exists.
    if (!_capacity.make_room(_sessions, live_sessions(), _name)) return nullptr;
    auto session = std::make_unique<ARMediaSession>();
    // Must come before set_up, which reads the flag while setting up an image sequence.
    session->set_texture_only_host(_texture_only_host);
    // A refused set-up destroys the session here, before it was ever added to the registry.
    if (!session->set_up(_name, media_type, path, *params, &ARMediaController::on_session_end)) return nullptr;
    live_sessions().add(session.get());
    _sessions.push_back(std::move(session));
    return _sessions.back().get();
}

ARMediaSession* ARMediaController::find_session(unsigned int id) const {
    // Ids are compared against session_id, and 0 is rejected before any scan.
    if (id == 0) return nullptr;
    for (const auto& session : _sessions) {
        if (session->session_id() == id) return session.get();
    }
    return nullptr;
}

// Static so it can serve as the end callback without a controller instance; delivery goes through
// the shared registry by id.
void ARMediaController::on_session_end(unsigned int id, InsRunResult result) { live_sessions().deliver_end(id, result); }

size_t ARMediaController::live_session_count() { return live_sessions().size(); }

}  // namespace ae

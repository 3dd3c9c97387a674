/*
 * Sends background-music commands to the platform over the bridge and tracks whether a track is
 * current and who has paused it. play_music builds and keeps a request map; pause, resume and stop
 * send that same map, so each command carries the current track's id and url. Two pause flags let
 * the script and the application pause independently, so only a first pause and a last resume
 * reach the platform. fill_music_callbacks routes the application's music hooks to the singleton.
 */
#include "engine/warpper/ar_music_player.h"

#include "engine/base/application/ar_base_application.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/utils/timer.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/application_fillers.h"

namespace ae {

namespace {

enum MusicMessage : int {
    MUSIC_PLAY = 1001,
    MUSIC_PAUSE = 1003,
    MUSIC_RESUME = 1005,
    MUSIC_STOP = 1007,
};

}  // namespace

ARMusicPlayer::~ARMusicPlayer() { stop(); }

void ARMusicPlayer::play_music(const std::string& path, const MapData* params) {
    // A script that passed no table asked for nothing we can tell; the current track plays on.
    if (!params) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARMusicPlayer::play_music error, no parameter table, nothing played: %s\n",
               path.c_str());
        return;
    }
    int repeat_count = params->get_int_or("repeat_count", 1);
    int delay = params->get_int_or("delay", 0);
    bool remote = params->get_int_or("is_remote", 0) != 0;
    // Every key is written anew, so a new request replaces the earlier track's entirely.
    if (!_request) _request.emplace();
    // A fresh id for each play keeps this track's commands apart from those of an earlier one.
    _request->put_string("id", std::to_string(Timer::next_id()));
    // Remote paths are sent unchanged; local ones are resolved through the resource manager.
    _request->put_string("url", remote ? path : ResourceManager::get_instance()->get_resource_path(path));
    _request->put_int("loop", repeat_count);
    _request->put_float("delay", static_cast<float>(delay));
    _request->put_string("target", "ar_music_player");
    _request->put_int("from_time", params->get_int_or("from_time", 0));
    _request->put_int("is_remote", remote ? 1 : 0);
    _request->put_string("component", "bgmusic");
    _request->put_int("media_use_cache", params->get_int_or("media_use_cache", 0));
    ArBridge::get_instance()->send_message(MUSIC_PLAY, *_request);
    // A new track starts unpaused on both counts, even if the previous one was paused.
    _paused_by_script = false;
    _paused_by_app = false;
}

void ARMusicPlayer::pause(bool by_script) {
    if (!_request) return;
    // Example: the app pauses (message sent), the script pauses (nothing sent), the app resumes
    // (nothing sent, since the script still holds it), and the script resumes (resume sent).
    bool was_paused = _paused_by_script || _paused_by_app;
    (by_script ? _paused_by_script : _paused_by_app) = true;
    if (!was_paused) ArBridge::get_instance()->send_message(MUSIC_PAUSE, *_request);
}

void ARMusicPlayer::resume(bool by_script) {
    if (!_request) return;
    bool was_paused = _paused_by_script || _paused_by_app;
    (by_script ? _paused_by_script : _paused_by_app) = false;
    if (was_paused && !_paused_by_script && !_paused_by_app) {
        ArBridge::get_instance()->send_message(MUSIC_RESUME, *_request);
    }
}

void ARMusicPlayer::stop() {
    if (!_request) return;
    ArBridge::get_instance()->send_message(MUSIC_STOP, *_request);
    // With the request dropped, later pause, resume or stop calls do nothing until play_music runs
    // again.
    _request.reset();
}

void fill_music_callbacks(ARBaseApplication& application) {
    MusicCallbacks callbacks;
    callbacks.play = [](const std::string& path, MapData* params) {
        ARMusicPlayer::get_instance()->play_music(path, params);
    };
    callbacks.pause = [](bool by_script) { ARMusicPlayer::get_instance()->pause(by_script); };
    callbacks.resume = [](bool by_script) { ARMusicPlayer::get_instance()->resume(by_script); };
    callbacks.stop = [] { ARMusicPlayer::get_instance()->stop(); };
    // The player's destructor stops any current track.
    callbacks.destroy = [] { ARMusicPlayer::destroy_instance(); };
    application.music_callbacks() = std::move(callbacks);
}

}  // namespace ae

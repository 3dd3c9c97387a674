/*
 * Builds the music play request from a MediaPlayParam and sends play when the action runs. The
 * platform's reports then either finish the action or store play information.
 */
#include "engine/animation/play_music_executor.h"

#include "engine/animation/media_play_param.h"
#include "engine/log/log.h"

namespace ae {

uint32_t PlayMusicExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<MediaPlayParam*>(param.get());
    if (!record) {
        if (param) print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "a music action needs a media record");
        return 0;
    }
    write_request(*record, record->url, record->loop, record->delay, record->from_time, record->is_remote);
    // Only music requests carry the cache setting.
    _play_request.put_int("media_use_cache", record->media_use_cache);
    adopt(std::move(param), record->action_info);
    return join_queue();
}

void PlayMusicExecutor::run(uint32_t id) {
    MediaExecutor::run(id);
    // Going through send_play marks the playback as started, so the destructor will stop it.
    send_play();
}

void PlayMusicExecutor::reset(uint32_t id) { send(1012); }

void PlayMusicExecutor::on_report(uint32_t id, int type, const MapData& data) {
    // Any of the three end reports finishes the action; the other types in the handler's range are
    // ignored.
    if (type >= 1008 && type <= 1010) {
        finish(id);
    } else if (type == 1011) {
        // Without a msg_data map the earlier play information stays.
        if (const MapData* info = data.get_map_data("msg_data")) set_play_info(*info);
    }
}

}  // namespace ae

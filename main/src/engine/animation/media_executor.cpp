/*
 * Shares the hub plumbing of the media executors. write_request fills the one map that every
 * message carries, and run registers a single handler that captures only a copy of the message
 * types and the action id. dispatch_report filters each report by type range and id, finds the
 * executor again through the entity that the report names, and calls on_report. Two flags record
 * whether play and stop went out, so the destructor can decide on a final stop.
 */
#include "engine/animation/media_executor.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

// A stop that stop() already sent is not repeated, and a playback that was never started gets
// none.
MediaExecutor::~MediaExecutor() {
    if (_playing_sent && !_stop_sent) send(_messages.stop);
    if (_listening) ArBridge::get_instance()->remove_msg_handler(_handler_id);
}

void MediaExecutor::write_request(const ExecutorParam& record, const std::string& url, int32_t loop, float delay,
                                  int32_t from_time, int32_t is_remote) {
    // The id goes out as decimal text, which parse_report_id reads back from reports; id 42 is
    // sent as "42".
    _play_request.put_string("id", std::to_string(record.id));
    _play_request.put_string("url", url);
    _play_request.put_int("loop", loop);
    _play_request.put_float("delay", delay);
    _play_request.put_string("target", record.action_info.node_name);
    _play_request.put_int("from_time", from_time);
    _play_request.put_int("is_remote", is_remote);
}

// Every message carries the whole play request, whatever its type.
void MediaExecutor::send(int type) const { ArBridge::get_instance()->send_message(type, _play_request); }

void MediaExecutor::send_play() {
    send(_messages.play);
    _playing_sent = true;
}

void MediaExecutor::run(uint32_t id) {
    BaseExecutor::run(id);
    // run may come again for the same executor, but the handler is registered only once.
    if (!_listening) {
        // Copied so that the lambda holds no reference to this executor.
        const Messages messages = _messages;
        _handler_id = ArBridge::get_instance()->register_msg_handler(
            0, [messages, id](int type, int, const MapData& data) { dispatch_report(messages, id, type, data); });
        _listening = true;
    }
}

void MediaExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    // Completion is reported before the platform is told to stop.
    notify_completion(id, get_result());
    send(_messages.stop);
    _stop_sent = true;
}

void MediaExecutor::resume(uint32_t id) {
    if (is_user_paused()) return;
    BaseExecutor::resume(id);
    send(_messages.resume);
}

void MediaExecutor::pause(uint32_t id) {
    BaseExecutor::pause(id);
    send(_messages.pause);
}

uint32_t parse_report_id(const MapData& data) {
    const std::string* text = data.get_string_p("id");
    // More than ten characters cannot fit in 32 bits. Checking each character rules out the
    // leading spaces and signs that strtoull would otherwise accept.
    if (!text || text->empty() || text->size() > 10) return 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return 0;
    }
    const unsigned long long value = std::strtoull(text->c_str(), nullptr, 10);
    // Ten digits can still overflow; "4294967296" gives 0.
    return value <= UINT32_MAX ? uint32_t(value) : 0;
}

void MediaExecutor::dispatch_report(const Messages& messages, uint32_t own_id, int type, const MapData& data) {
    if (type < messages.first_report || type > messages.last_report) return;
    const uint32_t id = parse_report_id(data);
    // 0 stands for an unreadable id, so it never matches, and each handler acts only for its own
    // action.
    if (id == 0 || id != own_id) return;
    const std::string* target = data.get_string_p("target");
    Scene* scene = world_current_scene();
    Entity* entity = target && scene ? scene->find_entity_by_name(*target) : nullptr;
    if (!entity) return;
    auto* executor = dynamic_cast<MediaExecutor*>(entity->get_executor(id));
    // The play type tells music from video, which a dynamic_cast to MediaExecutor alone would
    // accept alike.
    if (!executor || executor->_messages.play != messages.play) return;
    executor->on_report(id, type, data);
}

}  // namespace ae

#include "engine/base/utils/download_request.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/timer.h"

namespace ae {

namespace {

// Requests start on the script and loader threads while replies arrive on the render thread.
struct DownloadRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, DownloadRequest> requests;
    int result_handler = -1;
    int progress_handler = -1;
};

DownloadRegistry& registry() {
    static DownloadRegistry instance;
    return instance;
}

}  // namespace

void start_download_request(const std::string& res_path, std::function<void(int)> on_result,
                            std::function<void(int)> on_progress) {
    DownloadRegistry& reg = registry();
    const bool wants_progress = static_cast<bool>(on_progress);
    std::string id;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        if (reg.result_handler == -1) {
            ArBridge* bridge = ArBridge::get_instance();
            reg.result_handler = bridge->register_msg_handler(DOWNLOAD_MSG_RESULT, on_download_message);
            reg.progress_handler = bridge->register_msg_handler(DOWNLOAD_MSG_PROGRESS, on_download_message);
        }
        id = std::to_string(Timer::next_id());
        reg.requests.emplace(id, DownloadRequest{res_path, std::move(on_result), std::move(on_progress)});
    }
    MapData message;
    message.put_string("res_path", res_path);
    message.put_string("request_id", id);
    message.put_int("need_progress", wants_progress ? 1 : 0);
    // Sent outside the lock: a platform that answers at once re-enters through on_download_message.
    ArBridge::get_instance()->send_message(DOWNLOAD_MSG_REQUEST, message);
}

void on_download_message(int type, int msg_id, const MapData& payload) {
    if (type != DOWNLOAD_MSG_PROGRESS && type != DOWNLOAD_MSG_RESULT) return;
    const std::string id = payload.get_string("request_id");
    DownloadRegistry& reg = registry();
    std::function<void(int)> callback;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        const auto it = reg.requests.find(id);
        if (it == reg.requests.end()) return;
        if (type == DOWNLOAD_MSG_RESULT) {
            callback = std::move(it->second.on_result);
            reg.requests.erase(it);
        } else {
            callback = it->second.on_progress;
        }
    }
    // Called outside the lock, so a callback may start or clear downloads.
    if (!callback) return;
    if (type == DOWNLOAD_MSG_RESULT) {
        const int* ret = payload.get_int("ret");
        callback(ret ? *ret : -1);
    } else if (const int* progress = payload.get_int("progress")) {
        callback(*progress);
    }
}

void clear_download_requests() {
    DownloadRegistry& reg = registry();
    std::unordered_map<std::string, DownloadRequest> dropped;
    int handlers[2];
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        dropped.swap(reg.requests);
        handlers[0] = std::exchange(reg.result_handler, -1);
        handlers[1] = std::exchange(reg.progress_handler, -1);
    }
    for (int handler : handlers) {
        if (handler != -1) ArBridge::get_instance()->remove_msg_handler(handler);
    }
    // The dropped callbacks die here, outside the lock: their captures may reach back into downloads.
}

}  // namespace ae

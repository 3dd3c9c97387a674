#include "engine/base/utils/download_request.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/timer.h"

namespace ae {

namespace {

// Requests start on the script and loader threads while replies arrive on the render thread.
struct PendingRequest {
    DownloadRequest request;
    uint64_t ticket;
};

// By request id; ids the engine makes are unique, ids a caller chooses may be shared.
using RequestTable = std::unordered_multimap<std::string, PendingRequest>;

struct DownloadRegistry {
    std::mutex mutex;
    RequestTable requests;
    uint64_t next_ticket = 1;
    int result_handler = -1;
    int progress_handler = -1;
};

DownloadRegistry& registry() {
    static DownloadRegistry instance;
    return instance;
}

// Files the request, listening for replies first when nobody listens; gives its ticket.
uint64_t file_request(DownloadRegistry& reg, const std::string& id, DownloadRequest request) {
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (reg.result_handler == -1) {
        ArBridge* bridge = ArBridge::get_instance();
        reg.result_handler = bridge->register_msg_handler(DOWNLOAD_MSG_RESULT, on_download_message);
        reg.progress_handler = bridge->register_msg_handler(DOWNLOAD_MSG_PROGRESS, on_download_message);
    }
    const uint64_t ticket = reg.next_ticket++;
    reg.requests.emplace(id, PendingRequest{std::move(request), ticket});
    return ticket;
}

// Sent outside the lock: a platform that answers at once re-enters through on_download_message.
void send_request(const std::string* res_path, const std::string& id, bool wants_progress) {
    MapData message;
    if (res_path) message.put_string("res_path", *res_path);
    message.put_string("request_id", id);
    message.put_int("need_progress", wants_progress ? 1 : 0);
    ArBridge::get_instance()->send_message(DOWNLOAD_MSG_REQUEST, message);
}

// Stops listening: the handlers' ids are taken under the lock, removed outside it.
void remove_handlers_locked(DownloadRegistry& reg, int (&handlers)[2]) {
    handlers[0] = std::exchange(reg.result_handler, -1);
    handlers[1] = std::exchange(reg.progress_handler, -1);
}

void remove_handlers(const int (&handlers)[2]) {
    for (int handler : handlers) {
        if (handler != -1) ArBridge::get_instance()->remove_msg_handler(handler);
    }
}

}  // namespace

void start_download_request(const std::string& res_path, std::function<void(int)> on_result,
                            std::function<void(int)> on_progress) {
    const bool wants_progress = static_cast<bool>(on_progress);
    const std::string id = std::to_string(Timer::next_id());
    file_request(registry(), id, DownloadRequest{res_path, std::move(on_result), std::move(on_progress)});
    send_request(&res_path, id, wants_progress);
}

uint64_t start_download_request_with_id(const std::string& request_id, std::function<void(int)> on_result,
                                        std::function<void(int)> on_progress) {
    const bool wants_progress = static_cast<bool>(on_progress);
    const uint64_t ticket =
        file_request(registry(), request_id, DownloadRequest{{}, std::move(on_result), std::move(on_progress)});
    send_request(nullptr, request_id, wants_progress);
    return ticket;
}

void withdraw_download_request(uint64_t ticket) {
    DownloadRegistry& reg = registry();
    RequestTable dropped;
    int handlers[2] = {-1, -1};
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        for (auto it = reg.requests.begin(); it != reg.requests.end(); ++it) {
            if (it->second.ticket != ticket) continue;
            dropped.insert(reg.requests.extract(it));
            break;
        }
        if (reg.requests.empty()) remove_handlers_locked(reg, handlers);
    }
    remove_handlers(handlers);
    // The dropped callbacks die here, outside the lock: their captures may reach back into downloads.
}

void on_download_message(int type, int msg_id, const MapData& payload) {
    if (type != DOWNLOAD_MSG_PROGRESS && type != DOWNLOAD_MSG_RESULT) return;
    const std::string id = payload.get_string("request_id");
    DownloadRegistry& reg = registry();
    std::vector<std::function<void(int)>> callbacks;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        const auto range = reg.requests.equal_range(id);
        for (auto it = range.first; it != range.second; ++it) {
            DownloadRequest& request = it->second.request;
            callbacks.push_back(type == DOWNLOAD_MSG_RESULT ? std::move(request.on_result) : request.on_progress);
        }
        if (type == DOWNLOAD_MSG_RESULT) reg.requests.erase(range.first, range.second);
    }
    // Called outside the lock, so a callback may start, withdraw or clear downloads.
    const int* value = payload.get_int(type == DOWNLOAD_MSG_RESULT ? "ret" : "progress");
    if (type == DOWNLOAD_MSG_PROGRESS && !value) return;
    for (const auto& callback : callbacks) {
        if (callback) callback(value ? *value : -1);
    }
}

void clear_download_requests() {
    DownloadRegistry& reg = registry();
    RequestTable dropped;
    int handlers[2];
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        dropped.swap(reg.requests);
        remove_handlers_locked(reg, handlers);
    }
    remove_handlers(handlers);
    // The dropped callbacks die here, outside the lock: their captures may reach back into downloads.
}

}  // namespace ae

#include "engine/base/bridge/ar_bridge.h"

#include <utility>

#include "engine/log/log.h"

namespace ae {

ArBridge::~ArBridge() = default;

int ArBridge::_append_locked(int type, int response_id, MessageHandler handler, int handler_id) {
    _handlers.emplace_back(type, response_id, std::move(handler), handler_id);
    return handler_id;
}

int ArBridge::register_msg_handler(int type, MessageHandler handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _append_locked(type, -1, std::move(handler), _next_in_cycle(_handler_id));
}

std::list<ArBridge::Record> ArBridge::_take_disabled_locked() {
    std::list<Record> disabled;
    // Most dispatches end with nothing removed; the count spares them a walk of the whole list.
    if (_disabled == 0) return disabled;
    _disabled = 0;
    for (auto it = _handlers.begin(); it != _handlers.end();) {
        auto next = std::next(it);
        if (!it->enabled.load(std::memory_order_relaxed)) disabled.splice(disabled.end(), _handlers, it);
        it = next;
    }
    return disabled;
}

// Every record with the id goes, not only the first: after the ids wrap, two may share one.
void ArBridge::remove_msg_handler(int handler_id) {
    std::list<Record> removed;
    std::lock_guard<std::mutex> lock(_mutex);
    for (Record& record : _handlers) {
        print_log(LEVEL_INFO, MODULE_DEFAULT, "armsg remove iterate");
        if (record.handler_id == handler_id && record.enabled.load(std::memory_order_relaxed)) {
            record.enabled.store(false, std::memory_order_release);
            ++_disabled;
        }
    }
    // While a dispatch walks the list the records stay linked, only disabled, so that the walk's
    // position stays valid; the outermost dispatch unlinks them when it ends.
    if (_dispatching == 0) removed = _take_disabled_locked();
}

void ArBridge::dispatch_message(int type, int msg_id, const MapData& data, int response_id) {
    const InterruptedPredicate interrupted = _interrupted.load(std::memory_order_acquire);
    if (interrupted && interrupted()) return;

    std::list<Record> removed;
    std::unique_lock<std::mutex> lock(_mutex);
    ++_dispatching;
    // Ends the dispatch even when a handler throws, so that deferred removals still happen.
    struct DispatchEnd {
        ArBridge& bridge;
        std::unique_lock<std::mutex>& lock;
        std::list<Record>& removed;
        ~DispatchEnd() {
            if (!lock.owns_lock()) lock.lock();
            if (--bridge._dispatching == 0) removed = bridge._take_disabled_locked();
            lock.unlock();
        }
    } end{*this, lock, removed};

    // Records are appended at the end and never unlinked while _dispatching is non-zero, so
    // pointers to them stay valid across the unlocked handler calls. The matching ones are taken a
    // batch at a time under the lock (one lock round per batch rather than per handler) and each
    // is called only if still enabled, so a handler removed by an earlier one is not called. The
    // walk resumes after the last record it looked at, so handlers registered meanwhile are
    // reached by it.
    constexpr size_t k_batch = 16;
    const Record* batch[k_batch];
    auto last = _handlers.end();
    for (;;) {
        size_t count = 0;
        for (auto it = last == _handlers.end() ? _handlers.begin() : std::next(last);
             it != _handlers.end() && count < k_batch; ++it) {
            last = it;
            const Record& record = *it;
            if (record.enabled.load(std::memory_order_relaxed) && (record.type == 0 || record.type == type) &&
                (record.response_id == -1 || record.response_id == response_id)) {
                batch[count++] = &record;
            }
        }
        if (count == 0) break;
        lock.unlock();
        for (size_t i = 0; i < count; ++i) {
            if (batch[i]->enabled.load(std::memory_order_acquire)) batch[i]->handler(type, msg_id, data);
        }
        lock.lock();
    }
}

void ArBridge::_send(int type, int msg_id, const MapData& data, int response_id) {
    std::shared_ptr<const SendObserver> observer;
    ArBridgeInterface* port;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        observer = _send_observer;
        port = _port;
    }
    if (observer) (*observer)(type, msg_id, data, response_id);
    if (port) port->send_message(type, msg_id, data, response_id);
}

void ArBridge::send_message(int type, const MapData& data) { _send(type, get_message_id(), data, -1); }

void ArBridge::send_message_with_response(int type, const MapData& data, int response_type, MessageHandler callback) {
    if (!callback) return;
    int serial;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        serial = _next_in_cycle(_message_serial);
        const int handler_id = _next_in_cycle(_handler_id);
        // The flag makes the callback run once even when two threads dispatch the reply at the
        // same time, before either has removed the record.
        auto fired = std::make_shared<std::atomic<bool>>(false);
        _append_locked(
            response_type, serial,
            [this, handler_id, fired, callback = std::move(callback)](int t, int m, const MapData& d) {
                if (fired->exchange(true)) return;
                callback(t, m, d);
                remove_msg_handler(handler_id);
                print_log(LEVEL_INFO, MODULE_DEFAULT, "armsg after remove_msg_handler");
            },
            handler_id);
    }
    // Registered before the message leaves, so a reply that arrives during the send finds it.
    _send(type, serial, data, -1);
}

void ArBridge::reply_message(int type, const MapData& data, int response_id) {
    _send(type, get_message_id(), data, response_id);
}

void ArBridge::send_response_message(int type, int msg_id, const MapData& data, int response_id) {
    _send(type, msg_id, data, response_id);
}

int ArBridge::get_message_id() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _next_in_cycle(_message_serial);
}

ArBridgeInterface* ArBridge::_port_snapshot() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _port;
}

void ArBridge::update_video_frame(const std::string& path, int frame, const std::string& key,
                                  const std::string& extra) {
    std::shared_ptr<const VideoFrameObserver> observer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        observer = _video_frame_observer;
    }
    if (observer) (*observer)(path, frame, key, extra);
    if (ArBridgeInterface* port = _port_snapshot()) port->update_video_frame(path, frame, key, extra);
}

bool ArBridge::update_webview_frame(int texture, int frame) {
    if (ArBridgeInterface* port = _port_snapshot()) port->update_webview_frame(texture, frame);
    return true;
}

void ArBridge::on_interaction_finish(float x, float y, float z) {
    if (ArBridgeInterface* port = _port_snapshot()) port->on_interaction_finish(x, y, z);
}

void ArBridge::execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) {
    if (ArBridgeInterface* port = _port_snapshot()) port->execute_on_gl_resload_thread(std::move(runnable));
}

void ArBridge::execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) {
    if (ArBridgeInterface* port = _port_snapshot()) port->execute_on_gl_main_thread(std::move(runnable));
}

void ArBridge::set_bridge_interface(ArBridgeInterface* port) {
    std::lock_guard<std::mutex> lock(_mutex);
    _port = port;
}

void ArBridge::set_send_message_observer(SendObserver observer) {
    auto shared = observer ? std::make_shared<const SendObserver>(std::move(observer)) : nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    _send_observer.swap(shared);
}

void ArBridge::set_video_frame_observer(VideoFrameObserver observer) {
    auto shared = observer ? std::make_shared<const VideoFrameObserver>(std::move(observer)) : nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    _video_frame_observer.swap(shared);
}

void ArBridge::set_interrupted_predicate(InterruptedPredicate predicate) {
    _interrupted.store(predicate, std::memory_order_release);
}

}  // namespace ae

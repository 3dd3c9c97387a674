// The message hub between the engine, the Java side and scripts. Outgoing messages get a serial
// and go to the platform port; incoming ones are dispatched to the handlers registered for their
// type. Handlers may register and remove handlers (themselves included) while a dispatch runs:
// removals are deferred until the outermost dispatch ends.
//
// A lock guards the handler list, the counters, the observers and the port, because messages are
// dispatched from the render thread and also from the thread that delivers algorithm data, and
// sent from any engine thread. Handlers, observers and the port are always called with the lock
// released, so they may call back into the hub.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/bridge/runnable.h"
#include "engine/base/utils/singleton.h"

namespace ae {

class ArBridge : public Singleton<ArBridge> {
public:
    using MessageHandler = std::function<void(int type, int msg_id, const MapData& data)>;
    using SendObserver = std::function<void(int type, int msg_id, const MapData& data, int response_id)>;
    using VideoFrameObserver =
        std::function<void(const std::string& path, int frame, const std::string& key, const std::string& extra)>;
    // Answers whether the application is interrupted (a case is loading); dispatches are dropped
    // while it says so. Installed by the application controller.
    using InterruptedPredicate = bool (*)();

    // Type 0 receives every message. Ids run 1 ... 9999, 0, 1 ...
    int register_msg_handler(int type, MessageHandler handler);
    void remove_msg_handler(int handler_id);

    void send_message(int type, const MapData& data);
    // Registers a one-shot handler for `response_type` messages that carry the sent message's
    // serial as response id, before the message leaves. An empty callback sends nothing.
    void send_message_with_response(int type, const MapData& data, int response_type, MessageHandler callback);
    void reply_message(int type, const MapData& data, int response_id);
    // Both ids come from the caller; no counter advances.
    void send_response_message(int type, int msg_id, const MapData& data, int response_id);
    // Advances the serial counter that send_message also uses and returns the new serial.
    int get_message_id();

    void dispatch_message(int type, int msg_id, const MapData& data, int response_id);

    void update_video_frame(const std::string& path, int frame, const std::string& key, const std::string& extra);
    bool update_webview_frame(int texture, int frame);
    void on_interaction_finish(float x, float y, float z);
    // Without a port the runnable is dropped and never runs.
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable);
    void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable);

    void set_bridge_interface(ArBridgeInterface* port);
    // An empty function removes the observer.
    void set_send_message_observer(SendObserver observer);
    void set_video_frame_observer(VideoFrameObserver observer);
    // Null means never interrupted.
    void set_interrupted_predicate(InterruptedPredicate predicate);

    ~ArBridge() override;

private:
    friend class Singleton<ArBridge>;
    ArBridge() = default;

    // Only `enabled` changes once a record is linked: a dispatch reads the rest, and calls the
    // handler, with the lock released.
    struct Record {
        Record(int type, int response_id, MessageHandler handler, int handler_id)
            : type(type), response_id(response_id), handler(std::move(handler)), handler_id(handler_id) {}
        const int type;
        const int response_id;  // -1: any
        const MessageHandler handler;
        const int handler_id;
        std::atomic<bool> enabled{true};
    };

    static int _next_in_cycle(int& counter) { return counter = (counter + 1) % 10000; }
    int _append_locked(int type, int response_id, MessageHandler handler, int handler_id);
    void _send(int type, int msg_id, const MapData& data, int response_id);
    ArBridgeInterface* _port_snapshot();
    // Moves the disabled records out so that they are destroyed after the lock is released: a
    // handler's captured state may call into the hub from its destructor.
    std::list<Record> _take_disabled_locked();

    std::mutex _mutex;
    int _message_serial = 0;
    int _handler_id = 0;
    int _dispatching = 0;
    int _disabled = 0;  // disabled records still linked
    std::list<Record> _handlers;
    // Shared so that a send takes a snapshot without copying the function.
    std::shared_ptr<const SendObserver> _send_observer;
    std::shared_ptr<const VideoFrameObserver> _video_frame_observer;
    ArBridgeInterface* _port = nullptr;
    std::atomic<InterruptedPredicate> _interrupted{nullptr};
};

}  // namespace ae

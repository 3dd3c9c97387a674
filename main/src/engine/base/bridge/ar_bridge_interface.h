// The platform port of the message hub: what the engine asks of the host application. The hub
// does not own it.
#pragma once

#include <memory>
#include <string>

#include "engine/base/bridge/runnable.h"

namespace ae {

class MapData;

class ArBridgeInterface {
public:
    virtual void send_message(int type, int msg_id, const MapData& data, int response_id) = 0;
    virtual void update_video_frame(const std::string& path, int frame, const std::string& key,
                                    const std::string& extra) = 0;
    virtual void update_webview_frame(int texture, int frame) = 0;
    virtual void on_interaction_finish(float x, float y, float z) = 0;
    virtual void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) = 0;
    virtual void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) = 0;
    virtual ~ArBridgeInterface() = default;
};

}  // namespace ae

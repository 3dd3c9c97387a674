// The Android ports of the message hub and of the preference store: everything goes to Java
// through the ArBridge_JNI_* callbacks, and work for the GL threads is posted to the contexts.
#pragma once

#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/ar_preference_interface.h"

namespace ae {

class ArBridgeAndroidImpl : public ArBridgeInterface {
public:
    void send_message(int type, int msg_id, const MapData& data, int response_id) override;
    void update_video_frame(const std::string& path, int frame, const std::string& key,
                            const std::string& extra) override;
    void update_webview_frame(int texture, int frame) override;
    void on_interaction_finish(float x, float y, float z) override;
    // Both post without waiting; the job keeps the runnable alive until it has run.
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) override;
    void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) override;
};

class ARPreferenceAndroidImpl : public ARPreferenceInterface {
public:
    void set_value(int scope, const std::string& key, const std::string& value) override;
    std::string get_value(int scope, const std::string& key) override;
};

}  // namespace ae

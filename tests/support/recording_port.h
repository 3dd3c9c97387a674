// A platform port for the message hub that records what the engine sends. Installed on the hub
// while it lives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/map_data.h"

namespace ae::test {

struct SentMessage {
    int type;
    MapData data;
};

struct InteractionFinish {
    float x;
    float y;
    float distance;
};

struct VideoFrameRequest {
    std::string id;
    int texture;
    std::string url;
    std::string node;
};

class RecordingPort : public ArBridgeInterface {
public:
    // With `run_posted` the jobs posted to the GL threads run at once on the caller's thread.
    explicit RecordingPort(bool run_posted = false) : _run_posted(run_posted) {
        ArBridge::get_instance()->set_bridge_interface(this);
    }
    ~RecordingPort() override { ArBridge::get_instance()->set_bridge_interface(nullptr); }
    RecordingPort(const RecordingPort&) = delete;
    RecordingPort& operator=(const RecordingPort&) = delete;

    void send_message(int type, int, const MapData& data, int) override { sent.push_back({type, data}); }
    void update_video_frame(const std::string& id, int texture, const std::string& url,
                            const std::string& node) override {
        video_frames.push_back({id, texture, url, node});
        if (on_video_frame) on_video_frame(video_frames.back());
    }
    void update_webview_frame(int, int) override {}
    void on_interaction_finish(float x, float y, float distance) override {
        interaction_finishes.push_back({x, y, distance});
    }
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) override { run(runnable); }
    void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) override { run(runnable); }

    std::vector<int> types() const {
        std::vector<int> result;
        for (const SentMessage& message : sent) result.push_back(message.type);
        return result;
    }
    // The messages of one type, in order.
    std::vector<SentMessage> of_type(int type) const {
        std::vector<SentMessage> result;
        for (const SentMessage& message : sent) {
            if (message.type == type) result.push_back(message);
        }
        return result;
    }

    std::vector<SentMessage> sent;
    std::vector<VideoFrameRequest> video_frames;
    std::vector<InteractionFinish> interaction_finishes;
    // Runs for each video frame request, as the platform fills the texture.
    std::function<void(const VideoFrameRequest&)> on_video_frame;

private:
    void run(const std::shared_ptr<Runnable>& runnable) {
        if (_run_posted && runnable) runnable->run();
    }

    bool _run_posted;
};

}  // namespace ae::test

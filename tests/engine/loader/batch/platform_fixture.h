// A platform for batch loading with real threads: an IO thread and a render thread that run the
// jobs the engine posts, in order, and a record of the download requests (5001) the engine sends,
// which the test answers from its own thread as the platform's message thread would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_interface.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/download_request.h"
#include "support/job_thread.h"

namespace ae::test {

struct DownloadAsk {
    std::string request_id;
    int need_progress;
    bool has_res_path;
};

class ThreadedPlatform : public ArBridgeInterface {
public:
    ThreadedPlatform() { ArBridge::get_instance()->set_bridge_interface(this); }
    ~ThreadedPlatform() override {
        ArBridge::get_instance()->set_bridge_interface(nullptr);
        clear_download_requests();
    }

    void send_message(int type, int, const MapData& data, int) override {
        if (type != DOWNLOAD_MSG_REQUEST) return;
        std::lock_guard<std::mutex> lock(_mutex);
        _asks.push_back({data.get_string("request_id"), data.get_int_or("need_progress", -1), data.get_string_p("res_path") != nullptr});
    }
    void update_video_frame(const std::string&, int, const std::string&, const std::string&) override {}
    void update_webview_frame(int, int) override {}
    void on_interaction_finish(float, float, float) override {}
    void execute_on_gl_resload_thread(std::shared_ptr<Runnable> runnable) override { io.post(std::move(runnable)); }
    void execute_on_gl_main_thread(std::shared_ptr<Runnable> runnable) override { render.post(std::move(runnable)); }

    std::vector<DownloadAsk> asks() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _asks;
    }
    // The platform's replies, dispatched from the calling thread.
    static void progress(const std::string& id, int percent) { reply(DOWNLOAD_MSG_PROGRESS, id, "progress", percent); }
    static void result(const std::string& id, int code) { reply(DOWNLOAD_MSG_RESULT, id, "ret", code); }
    // Both threads idle, the render thread last, as the IO thread posts to it.
    bool settle() { return io.wait_idle() && render.wait_idle() && io.wait_idle() && render.wait_idle(); }

    JobThread io;
    JobThread render;

private:
    static void reply(int type, const std::string& id, const char* key, int value) {
        MapData payload;
        payload.put_string("request_id", id);
        payload.put_int(key, value);
        ArBridge::get_instance()->dispatch_message(type, 1, payload, -1);
    }

    std::mutex _mutex;
    std::vector<DownloadAsk> _asks;
};

// What a batch reports, in order, from whichever thread: "p<progress>" and "r<result>".
class Reports {
public:
    std::function<void(int)> on_result() {
        return [this](int code) { add("r" + std::to_string(code)); };
    }
    std::function<void(int)> on_progress() {
        return [this](int percent) { add("p" + std::to_string(percent)); };
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }
    // Until a report of that text arrived.
    bool wait_for(const std::string& report) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const std::string& seen : _seen) {
                if (seen == report) return true;
            }
            return false;
        });
    }

    // Until that many reports arrived.
    bool wait_for_count(size_t count) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(20), [&] { return _seen.size() >= count; });
    }

private:
    // Notified under the lock: a waiter that then drops the record finds the notifier gone.
    void add(const std::string& report) {
        std::lock_guard<std::mutex> lock(_mutex);
        _seen.push_back(report);
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _seen;
};

}  // namespace ae::test

// A thread of the platform that runs posted jobs in order, as its IO and render threads do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/bridge/runnable.h"

namespace ae::test {

// One thread running posted jobs in order; `hold` keeps queued jobs waiting until `release`.
class JobThread {
public:
    JobThread() : _thread([this] { loop(); }) {}
    ~JobThread() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _held = false;
        }
        _changed.notify_all();
        _thread.join();
    }
    void post(std::shared_ptr<Runnable> job) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _changed.notify_all();
    }
    void hold() {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = true;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _held = false;
        }
        _changed.notify_all();
    }
    // Until no job is queued or running (held jobs count as queued).
    bool wait_idle() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(20), [this] { return _jobs.empty() && !_running; });
    }
    size_t queued() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _jobs.size();
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _changed.wait(lock, [this] { return _stopping || (!_held && !_jobs.empty()); });
            if (_jobs.empty()) return;
            std::shared_ptr<Runnable> job = std::move(_jobs.front());
            _jobs.pop_front();
            _running = true;
            lock.unlock();
            job->run();
            job.reset();
            lock.lock();
            _running = false;
            _changed.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::shared_ptr<Runnable>> _jobs;
    bool _held = false;
    bool _running = false;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace ae::test

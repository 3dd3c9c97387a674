// A named worker thread with a first-in, first-out job list. Every GL context owns one, since an
// EGL context is current on one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <pthread.h>
#include <string>

class dispatch_queue {
public:
    explicit dispatch_queue(const std::string& name);
    // Runs every job posted before it, then joins the worker. Must not run on the worker itself.
    ~dispatch_queue();

    dispatch_queue(const dispatch_queue&) = delete;
    dispatch_queue& operator=(const dispatch_queue&) = delete;

    void dispatch_async(std::function<void()> job);
    // Blocks until the job has run. Must not be called on the worker (see is_current).
    void dispatch_sync(std::function<void()> job);
    // Returns once every job posted before the call has run.
    void dispatch_flush();
    bool is_current() const;

    // The thread name a queue name gets: pthread names hold at most 15 characters, and for dotted
    // names such as "ART.GLQueue-0x7f..." the tail (the address) is what tells queues apart.
    static std::string thread_name_for(const std::string& queue_name);

    struct impl;

private:
    std::unique_ptr<impl> _impl;
    pthread_t _thread_id;
};

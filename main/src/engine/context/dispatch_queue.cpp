/*
 * Runs posted jobs on one named worker thread in the order they were posted. Callers push at the
 * front of a deque under the mutex and signal the condition; the worker pops from the back and
 * runs each job with the lock released. dispatch_sync wraps a job with its own mutex and flag and
 * waits for it. The destructor posts a job that sets the quit flag, then joins the thread.
 */
#include "engine/context/dispatch_queue.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

using work_entry = std::function<void()>;

struct dispatch_queue::impl {
    explicit impl(const std::string& queue_name) : name(queue_name) {}

    static void dispatch_thread_proc(impl* self);

    std::string name;
    std::mutex mutex;
    std::condition_variable condition;
    // New jobs go in at the front, the worker takes the oldest from the back.
    std::deque<work_entry> jobs;
    std::thread thread;
    std::atomic<bool> quit{false};
    std::atomic<bool> started{false};
};

std::string dispatch_queue::thread_name_for(const std::string& queue_name) {
    constexpr size_t k_max = 15;
    const bool has_dot = queue_name.find('.') != std::string::npos;
    const bool has_at = queue_name.find('@') != std::string::npos;
    // Example: "ART.GLQueue-0x7f1234567890" has 26 characters and a dot, so its last 15,
    // "-0x7f1234567890", are kept; a name without a dot, or with '@', keeps its first 15.
    if (queue_name.size() > 14 && has_dot && !has_at) {
        return queue_name.substr(queue_name.size() - k_max);
    }
    return queue_name.substr(0, k_max);
}

void dispatch_queue::impl::dispatch_thread_proc(impl* self) {
    const std::string thread_name = thread_name_for(self->name);
    if (pthread_setname_np(pthread_self(), thread_name.c_str()) != 0) {
        std::printf("Unable to set the name of current thread to '%s'\n", thread_name.c_str());
    }

    std::unique_lock<std::mutex> lock(self->mutex);
    // The constructor holds the mutex while it waits, so it wakes only after this thread waits
    // below and releases the lock.
    self->condition.notify_one();
    self->started.store(true, std::memory_order_release);

    // The quit job is posted after everything else, so by the time the flag is seen every earlier
    // job has run.
    while (!self->quit.load(std::memory_order_acquire)) {
        self->condition.wait(lock, [self] { return !self->jobs.empty(); });
        // Drain the whole list before looking at the quit flag again, so nothing posted is lost.
        while (!self->jobs.empty()) {
            work_entry job = std::move(self->jobs.back());
            self->jobs.pop_back();
            lock.unlock();
            job();
            // Captures die before the lock is retaken: their destructors may post to this queue.
            job = nullptr;
            lock.lock();
        }
    }
}

dispatch_queue::dispatch_queue(const std::string& name) : _impl(std::make_unique<impl>(name)) {
    std::unique_lock<std::mutex> lock(_impl->mutex);
    _impl->thread = std::thread(&impl::dispatch_thread_proc, _impl.get());
    _impl->condition.wait(lock, [this] { return _impl->started.load(std::memory_order_acquire); });
    // Taken after start-up, so is_current gives the right answer from the first post on.
    _thread_id = _impl->thread.native_handle();
}

dispatch_queue::~dispatch_queue() {
    impl* state = _impl.get();
    // The quit job goes in front of everything already posted, and the worker takes from the back,
    // so all of those jobs run before the thread exits.
    dispatch_async([state] { state->quit.store(true, std::memory_order_release); });
    _impl->thread.join();
}

void dispatch_queue::dispatch_async(std::function<void()> job) {
    if (!job) return;
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->jobs.push_front(std::move(job));
    _impl->condition.notify_one();
}

void dispatch_queue::dispatch_sync(std::function<void()> job) {
    if (!job) return;
    bool done = false;
    std::mutex call_mutex;
    std::condition_variable call_condition;
    // The caller holds call_mutex until wait releases it, so the job cannot set done and notify
    // before the caller is waiting.
    std::unique_lock<std::mutex> call_lock(call_mutex);
    dispatch_async([&] {
        std::lock_guard<std::mutex> guard(call_mutex);
        job();
        done = true;
        call_condition.notify_one();
    });
    call_condition.wait(call_lock, [&] { return done; });
}

void dispatch_queue::dispatch_flush() {
    dispatch_sync([] {});
}

bool dispatch_queue::is_current() const {
    return pthread_equal(pthread_self(), _thread_id) != 0;
}

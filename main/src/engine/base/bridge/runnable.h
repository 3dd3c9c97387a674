// A unit of work handed to a platform thread, held by std::shared_ptr so that the poster and the
// thread that runs it can both keep it.
#pragma once

#include <atomic>
#include <functional>

namespace ae {

class Runnable {
public:
    virtual void run() = 0;
    // A runnable already running is not interrupted; one not yet run will do nothing.
    virtual void cancel() = 0;
    virtual ~Runnable() = default;
};

class FunctionRunnable : public Runnable {
public:
    explicit FunctionRunnable(std::function<void()> function) : _function(std::move(function)) {}

    // An empty function throws std::bad_function_call, as calling it directly would.
    void run() override {
        if (!_cancelled.load(std::memory_order_acquire)) _function();
    }
    void cancel() override { _cancelled.store(true, std::memory_order_release); }

private:
    std::function<void()> _function;
    // Atomic because cancel usually comes from another thread than the one that runs the work.
    std::atomic<bool> _cancelled{false};
};

}  // namespace ae

// Lazily created process-wide instance. Creation takes a mutex with a second check so that two
// threads asking at once get one object; the instance is destroyed at process exit, or earlier by
// destroy_instance (after which the next get_instance makes a fresh one).
//
// T befriends Singleton<T> and keeps its constructor private.
#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace ae {

template <typename T>
class Singleton {
public:
    static T* get_instance() {
        T* instance = _s_instance_prt.load(std::memory_order_acquire);
        if (instance) return instance;
        std::lock_guard<std::mutex> lock(_s_mutex);
        instance = _s_instance_prt.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new T();
            _s_instance_prt.store(instance, std::memory_order_release);
            static const bool registered = (std::atexit(&Singleton::destroy_instance), true);
            (void)registered;
        }
        return instance;
    }

    // Callers must make sure nobody still uses the instance.
    static void destroy_instance() {
        std::lock_guard<std::mutex> lock(_s_mutex);
        delete _s_instance_prt.exchange(nullptr, std::memory_order_acq_rel);
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    inline static std::atomic<T*> _s_instance_prt{nullptr};
    inline static std::mutex _s_mutex;
};

}  // namespace ae

#include "engine/base/utils/kvc_observer_caller.h"

#include <atomic>

namespace ae {

namespace {

// Constant-initialised, so the installer may run before or after this file's initialisers.
std::atomic<KVCObserverCaller*> g_caller{nullptr};

}  // namespace

void set_kvc_observer_caller(KVCObserverCaller* caller) { g_caller.store(caller, std::memory_order_release); }

KVCObserverCaller* kvc_observer_caller() { return g_caller.load(std::memory_order_acquire); }

}  // namespace ae

// Lets the demo and its checks run the engine on a clock they step by hand, so that what a case
// shows at frame n does not depend on how fast the machine renders.
#include <jni.h>

#include <atomic>
#include <cstdint>

#include "engine/base/utils/clock.h"

namespace {

std::atomic<uint64_t> g_stepped_ms{0};

uint64_t stepped_clock() { return g_stepped_ms.load(std::memory_order_acquire); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeUseSteppedClock(JNIEnv*, jclass) {
    g_stepped_ms.store(0, std::memory_order_release);
    ae::set_wall_clock_source(&stepped_clock);
    // The origin may have been taken from the system clock; the stepped one starts again at 0.
    ae::restart_clock();
}

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeStep(JNIEnv*, jclass, jint ms) {
    if (ms > 0) g_stepped_ms.fetch_add(static_cast<uint64_t>(ms), std::memory_order_acq_rel);
}

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeUseWallClock(JNIEnv*, jclass) {
    ae::set_wall_clock_source(nullptr);
    ae::restart_clock();
}

}  // extern "C"

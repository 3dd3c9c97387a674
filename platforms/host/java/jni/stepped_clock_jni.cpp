// The engine's clock stepped by the demo instead of the wall: a case whose behaviour depends on
// elapsed time (the off-screen guidance measures its target again after 300 ms) then shows the
// same frames however long each frame takes to draw. The stepped clock starts at the wall's
// reading, so the engine sees no jump when it takes over.
#include <jni.h>
#include <sys/time.h>

#include <atomic>
#include <cstdint>

#include "engine/base/utils/clock.h"

namespace {

std::atomic<uint64_t> s_now_ms{0};

uint64_t stepped_now() { return s_now_ms.load(std::memory_order_acquire); }

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_SteppedClock_nativeStart(JNIEnv*, jclass) {
    timeval now{};
    gettimeofday(&now, nullptr);
    s_now_ms.store(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_usec) / 1000u, std::memory_order_release);
    ae::set_wall_clock_source(stepped_now);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_SteppedClock_nativeStep(JNIEnv*, jclass,
                                                                                        jint milliseconds) {
    if (milliseconds > 0) s_now_ms.fetch_add(uint64_t(milliseconds), std::memory_order_acq_rel);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_SteppedClock_nativeStop(JNIEnv*, jclass) {
    ae::set_wall_clock_source(nullptr);
}

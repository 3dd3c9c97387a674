// A stepped wall clock for the host's demo: from `step` on, the engine's clock stands still except
// where the demo moves it on, so a case's frames advance its actions by fixed steps however long
// the host takes to render them. It starts from the system clock's reading, so the engine's
// frame time does not jump when it is put in or taken out.
#include <jni.h>

#include <sys/time.h>

#include <atomic>
#include <cstdint>

#include "engine/base/utils/clock.h"

namespace {

std::atomic<uint64_t> g_stepped_ms{0};

uint64_t system_ms() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

uint64_t stepped_clock() { return g_stepped_ms.load(std::memory_order_acquire); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeStep(JNIEnv*, jclass) {
    g_stepped_ms.store(system_ms(), std::memory_order_release);
    ae::set_wall_clock_source(&stepped_clock);
}

// Steps outside 0..60000 ms are refused: a frame never stands for more than a minute.
JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeAdvance(JNIEnv*, jclass, jint ms) {
    if (ms < 0 || ms > 60000) return;
    g_stepped_ms.fetch_add(static_cast<uint64_t>(ms), std::memory_order_acq_rel);
}

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostClock_nativeRelease(JNIEnv*, jclass) {
    ae::set_wall_clock_source(nullptr);
}

}  // extern "C"

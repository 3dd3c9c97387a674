// Java's face hand-off through the natives (a mock record of 190 points rewritten from a Java float
// array, then given to the landmark store by its address) against the store's own copy of the same
// result: the ratio is what the address check, the record rewrite and the array copy cost.
#include <benchmark/benchmark.h>
#include <jni.h>

#include <chrono>
#include <vector>

#include "bench_jvm.h"
#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark.h"
#include "engine/log/constants.h"

extern "C" {
// Declared with C linkage so each call binds to the JNI entry point by its exported name; the
// benchmark calls them directly, passing a null class.
jlong Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeMockFaceAlgoHandle(JNIEnv*, jclass, jlong,
                                                                                         jfloatArray);
void Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeSetFaceLandMark(JNIEnv*, jclass, jlong, jint);
void Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeDestoryMockFaceAlgoHandle(JNIEnv*, jclass, jlong);
}

namespace {

// Each point is an x,y pair, so the Java array holds 380 floats.
constexpr int kPoints = 190;

void BM_JavaFaceHandOffAgainstStore(benchmark::State& state) {
    JNIEnv* env = ae::bench::java_vm_env();
    if (!env) {
        state.SkipWithError("no Java VM");
        return;
    }
    ae::Constants::check_version(ae::Constants::version);
    std::vector<float> points(kPoints * 2);
    // Point i is i/400, so values run from 0 to 379/400 = 0.9475, all inside the unit range.
    for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<float>(i) / 400.0f;
    jfloatArray array = env->NewFloatArray(static_cast<jsize>(points.size()));
    env->SetFloatArrayRegion(array, 0, static_cast<jsize>(points.size()), points.data());

    // Each call gets back the address it returned last time, starting from 0; only the final
    // address reaches the destroy call below.
    jlong record = 0;
    const auto java_start = std::chrono::steady_clock::now();
    // One iteration is the record rewrite plus the hand-off to the store; the whole loop is timed
    // at once rather than per iteration.
    for (auto _ : state) {
        record = Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeMockFaceAlgoHandle(env, nullptr,
                                                                                                   record, array);
        Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeSetFaceLandMark(env, nullptr, record, 1);
    }
    const double java_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - java_start).count();

    // The same 190 points as one face, with z set to 0.
    ae::FaceResult result{};
    result.status = 200;
    std::vector<ae::FacePoint3> face;
    for (int i = 0; i < kPoints; ++i) face.push_back({points[2 * i], points[2 * i + 1], 0.0f});
    result.landmarks.push_back(face);
    const float width = 720.0f;
    const float height = 1280.0f;
    ae::LandMark* store = ae::LandMark::get_instance();
    const auto store_start = std::chrono::steady_clock::now();
    // Runs exactly as many times as the Java loop, so the two totals compare like for like.
    for (long long i = 0; i < static_cast<long long>(state.iterations()); ++i) {
        store->set_frame_size(&width, &height);
        store->set_face_data(&result, 1, 0, 0, 0);
    }
    const double store_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - store_start).count();

    // A value above 1 is the share the native path adds over the store's own copy.
    state.counters["time_ratio_to_store"] = java_seconds / store_seconds;
    // Teardown happens after both timings so it stays out of the ratio.
    Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_nativeDestoryMockFaceAlgoHandle(env, nullptr, record);
    env->DeleteLocalRef(array);
}
BENCHMARK(BM_JavaFaceHandOffAgainstStore)->Unit(benchmark::kMicrosecond);

}  // namespace

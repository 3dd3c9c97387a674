// Natives of LMVDataInteraction that feed the engine: face landmarks, algorithm records and their
// cache, mock face records, touches and gestures. Record addresses from Java are only ever read
// through the algorithm-record registry, so an address the engine does not know is refused.
#include <jni.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bridge_helper_android.h"
#include "egl_backend/jni_version_guard.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/data/algo_data_cache.h"
#include "engine/base/data/algo_handle_registry.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/touch_event.h"
#include "engine/log/log.h"
#include "engine_thread_handoff.h"
#include "mock_face_records.h"

#define AE_INTERACTION_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine_LMVDataInteraction_##name

namespace {

// The record at a non-zero address, or null (logged by the registry) when the engine does not know it.
const ae::AlgoHandle* known_record(jlong address, const char* caller) {
    return ae::AlgoHandleRegistry::instance().resolve(static_cast<int64_t>(address), caller);
}

// The elements of a Java int array; empty for a null array.
std::vector<int> int_elements(JNIEnv* env, jintArray array) {
    std::vector<int> values;
    const jsize length = array ? env->GetArrayLength(array) : 0;
    if (length <= 0) return values;
    std::vector<jint> raw(static_cast<size_t>(length));
    env->GetIntArrayRegion(array, 0, length, raw.data());
    values.assign(raw.begin(), raw.end());
    return values;
}

// Input events reach the scripts on the render thread, in the order of the Java calls.
void deliver_on_render_thread(const std::function<void()>& job, const char* what) {
    if (!ae::run_on_render_context_and_wait(job)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "%s before the render context was set up, dropped\n", what);
    }
}

}  // namespace

AE_INTERACTION_NATIVE(void, nativeSetFaceLandMark)(JNIEnv*, jclass, jlong handle, jint value) {
    AE_JNI_VERSION_GUARD();
    ae::LandMark* store = ae::LandMark::get_instance();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    // 0 is the tracker's way of saying that no face is in view.
    const ae::AlgoHandle* record = handle == 0 ? nullptr : known_record(handle, "nativeSetFaceLandMark");
    if (handle != 0 && !record) return;
    // Only a face record's pointer names a face result; other kinds may hold anything there.
    if (record && record->type != ae::kAlgoTypeFace) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "nativeSetFaceLandMark: record of type %d is no face record\n",
               record->type);
        return;
    }
    if (!record || !record->face_result) {
        store->set_face_data(nullptr, 0, 0, 0, 0);
        return;
    }
    ae::ar_application_prepare_face_data_handler();
    const float width = static_cast<float>(record->width);
    const float height = static_cast<float>(record->height);
    store->set_frame_size(&width, &height);
    store->set_face_data(record->face_result, value, 0, 0, record->time_stamp);
}

AE_INTERACTION_NATIVE(void, nativeSetFaceLandMarkFrameAcheMode)(JNIEnv*, jclass, jint mode) {
    AE_JNI_VERSION_GUARD();
    ae::LandMark::get_instance()->set_frame_cache_mode(mode);
}

// The cache natives share the record lock: Java may release the cache on one thread while
// another thread feeds it.
AE_INTERACTION_NATIVE(void, nativeAddAlgoType)(JNIEnv* env, jclass, jintArray types, jint mode) {
    AE_JNI_VERSION_GUARD();
    const std::vector<int> values = int_elements(env, types);
    if (values.empty()) return;
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    ae::AlgoDataCache::get_instance()->add_algo_types(values, mode);
}

AE_INTERACTION_NATIVE(void, nativeRemoveAlgoType)(JNIEnv* env, jclass, jintArray types) {
    AE_JNI_VERSION_GUARD();
    const std::vector<int> values = int_elements(env, types);
    if (values.empty()) return;
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    ae::AlgoDataCache::get_instance()->remove_algo_types(values);
}

AE_INTERACTION_NATIVE(void, nativeClearAlgoCache)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    ae::AlgoDataCache::get_instance()->clear();
}

AE_INTERACTION_NATIVE(void, nativeSetAlgoHandle)(JNIEnv*, jclass, jlong handle) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    if (const ae::AlgoHandle* record = known_record(handle, "nativeSetAlgoHandle")) {
        ae::AlgoDataCache::get_instance()->set_algo_handle(record);
    }
}

AE_INTERACTION_NATIVE(void, nativeReleaseALgoCacheInstance)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    ae::AlgoDataCache::destroy_instance();
}

AE_INTERACTION_NATIVE(void, nativeSetAlgoDataHandle)(JNIEnv*, jclass, jlong handle) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    const ae::AlgoHandle* record = handle == 0 ? nullptr : known_record(handle, "nativeSetAlgoDataHandle");
    if (handle != 0 && !record) return;
    ae::ar_application_set_algo_data_handle(record);
}

AE_INTERACTION_NATIVE(jboolean, nativeIsAppControllerInterrupt)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD(JNI_FALSE);
    return ae::ar_application_is_interrupted() ? JNI_TRUE : JNI_FALSE;
}

AE_INTERACTION_NATIVE(jlong, nativeMockFaceAlgoHandle)(JNIEnv* env, jclass, jlong handle, jfloatArray points) {
    std::unique_ptr<float[]> values(ae::BridgeHelperAndroid::jfloat_array_to_float_array(env, points));
    const int count = points ? env->GetArrayLength(points) : 0;
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    return static_cast<jlong>(ae::make_mock_face_record(handle, values.get(), count));
}

AE_INTERACTION_NATIVE(void, nativeDestoryMockFaceAlgoHandle)(JNIEnv*, jclass, jlong handle) {
    AE_JNI_VERSION_GUARD();
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    ae::destroy_mock_face_record(handle);
}

AE_INTERACTION_NATIVE(void, onGestureUpdateNative)(JNIEnv*, jclass, jint type, jlong time, jint id1, jfloat x1,
                                                   jfloat y1, jfloat p1, jfloat q1, jint id2, jfloat x2, jfloat y2,
                                                   jfloat p2, jfloat q2, jint swipe_direction, jfloat angle,
                                                   jboolean flag) {
    AE_JNI_VERSION_GUARD();
    // Java orders the values finger by finger; the event takes them grouped by meaning.
    const ae::GestureEvent event(type, time, id1, id2, swipe_direction, flag != JNI_FALSE, x1, y1, p1, q1, x2, y2, p2,
                                 q2, angle);
    deliver_on_render_thread([&event] { ae::ar_application_on_gesture(&event); }, "onGestureUpdateNative");
}

AE_INTERACTION_NATIVE(void, onTouchUpdateNative)(JNIEnv*, jclass, jint touch_id, jfloat x, jfloat y, jfloat delta_x,
                                                 jfloat delta_y, jlong time, jint phase, jfloat pressure) {
    AE_JNI_VERSION_GUARD();
    const ae::TouchEvent event(static_cast<unsigned>(touch_id), x, y, delta_x, delta_y, time,
                               static_cast<ae::TouchPhase>(phase), pressure);
    deliver_on_render_thread([&event] { ae::ar_application_on_touch(&event); }, "onTouchUpdateNative");
}

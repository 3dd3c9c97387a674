// The demo's synthetic face for the Java stand-in: the image and its landmarks come from the one
// native face, so that what is drawn and what the face stages are told always agree and Java keeps
// no face of its own.
#include <jni.h>

#include <cstring>
#include <mutex>

#include "mock_face_records.h"
#include "synthetic_face/demo_face.h"

namespace {

// Far beyond any demo frame, and small enough that width x height x 4 stays in a jlong.
constexpr jint kMaxSide = 16384;

}  // namespace

extern "C" {

// Frame `frame` of a width x height demo: RGBA bytes into `rgba` (a direct buffer, row 0 first) and
// the face's landmarks into `landmarks` (x, y pairs in image pixels, row r at y = r). False, with
// nothing written, for a size out of range, a buffer too small or too few floats.
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_SyntheticFace_nativeDrawDemoFrame(
    JNIEnv* env, jclass, jint width, jint height, jint frame, jobject rgba, jfloatArray landmarks) {
    using namespace ae::synthetic;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !rgba || !landmarks) return JNI_FALSE;
    const jlong bytes = static_cast<jlong>(width) * height * 4;
    void* pixels = env->GetDirectBufferAddress(rgba);
    if (!pixels || env->GetDirectBufferCapacity(rgba) < bytes) return JNI_FALSE;
    if (env->GetArrayLength(landmarks) < 2 * ae::LandmarkUtils::kLandmarkCount) return JNI_FALSE;

    SyntheticFaces faces(width, height);
    if (!faces.add_face(demo_face(width, height, frame))) return JNI_FALSE;
    const RgbaImage image = faces.draw(demo_style());
    std::memcpy(pixels, image.pixels.data(), image.pixels.size());
    float points[2 * ae::LandmarkUtils::kLandmarkCount];
    for (int i = 0; i < ae::LandmarkUtils::kLandmarkCount; ++i) {
        points[2 * i] = faces.landmarks(0)[i].x;
        points[2 * i + 1] = faces.landmarks(0)[i].y;
    }
    env->SetFloatArrayRegion(landmarks, 0, 2 * ae::LandmarkUtils::kLandmarkCount, points);
    return JNI_TRUE;
}

// Gives the mock face record at `record` (made by LMVDataInteraction.nativeMockFaceAlgoHandle from
// the landmarks of the same frame) the face id and head pose a tracker reports with them. False,
// with nothing changed, for a size out of range or a record that is not a mock one.
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_SyntheticFace_nativePoseMockFace(
    JNIEnv*, jclass, jlong record, jint width, jint height, jint frame) {
    using namespace ae::synthetic;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return JNI_FALSE;
    SyntheticFaces faces(width, height);
    if (!faces.add_face(demo_face(width, height, frame))) return JNI_FALSE;
    float pose[16];
    std::memcpy(pose, faces.result().poses[0]->head_pose, sizeof pose);
    std::lock_guard<std::mutex> lock(ae::algo_record_mutex());
    return ae::set_mock_face_pose(record, faces.spec(0).id, pose) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"

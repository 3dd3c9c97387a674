// Natives of LMVCamera: the current scene's camera, its view matrix (taken only while the camera
// accepts an outside view), field of view and planes.
#include <jni.h>

#include <glm/mat4x4.hpp>

#include "bridge_helper_android.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/native_node_api.h"
#include "engine/warpper/native_scene_api.h"
#include "engine3d_handles.h"

// Pastes the JNI name prefix of LMVCamera before each name, so every native below binds to the
// Java static method of the same name; renaming one on either side unbinds it.
#define AE_CAMERA_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine3d_LMVCamera_##name

namespace {

// What the float getters answer for a refused handle; a camera whose property really is -1 reads
// the same.
constexpr jfloat k_no_value = -1.0f;

// A refused handle has already been logged by engine3d_camera, and the property is left as it was.
void set_float(jlong handle, const char* key, jfloat value, const char* native) {
    if (ae::ARCamera* camera = ae::engine3d_camera(handle, native)) ae::ar_node_set_float_property(camera, key, value);
}

jfloat get_float(jlong handle, const char* key, const char* native) {
    ae::ARCamera* camera = ae::engine3d_camera(handle, native);
    return camera ? ae::ar_node_get_float_property(camera, key) : k_no_value;
}

}  // namespace

// Checks g_is_destoryed before touching the application and answers -1 then; otherwise a null
// scene camera comes back as 0 through engine3d_handle.
AE_CAMERA_NATIVE(jlong, nativeCheckSceneCameraValid)(JNIEnv*, jclass) {
    if (ae::BridgeHelperAndroid::g_is_destoryed) return ae::k_no_handle;
    return ae::engine3d_handle(ae::ar_application_check_scene_camera_valid());
}

AE_CAMERA_NATIVE(void, nativeSetViewMatrix)(JNIEnv* env, jclass, jlong handle, jfloatArray matrix) {
    ae::ARCamera* camera = ae::engine3d_camera(handle, "nativeSetViewMatrix");
    // Identity until engine3d_mat4 fills it; the handle is checked first, so with a refused camera
    // the array is never read or logged.
    glm::mat4 view(1.0f);
    if (camera && ae::engine3d_mat4(env, matrix, view, "nativeSetViewMatrix")) ae::ar_camera_set_view_matrix(camera, view);
}

AE_CAMERA_NATIVE(jfloatArray, nativeGetViewMatrix)(JNIEnv* env, jclass, jlong handle) {
    ae::ARCamera* camera = ae::engine3d_camera(handle, "nativeGetViewMatrix");
    if (!camera) return nullptr;
    glm::mat4 view = ae::ar_camera_get_view_matrix(camera);
    return ae::BridgeHelperAndroid::mat4_to_jfloat_array(env, view);
}

// The keys "fov", "z_near" and "z_far" go to the engine as plain strings, so each setter and its
// getter must spell them alike.
AE_CAMERA_NATIVE(void, nativeSetFieldOfView)(JNIEnv*, jclass, jlong handle, jfloat value) {
    set_float(handle, "fov", value, "nativeSetFieldOfView");
}

AE_CAMERA_NATIVE(jfloat, nativeGetFieldOfView)(JNIEnv*, jclass, jlong handle) {
    return get_float(handle, "fov", "nativeGetFieldOfView");
}

AE_CAMERA_NATIVE(void, nativeSetZNear)(JNIEnv*, jclass, jlong handle, jfloat value) {
    set_float(handle, "z_near", value, "nativeSetZNear");
}

AE_CAMERA_NATIVE(jfloat, nativeGetZNear)(JNIEnv*, jclass, jlong handle) {
    return get_float(handle, "z_near", "nativeGetZNear");
}

AE_CAMERA_NATIVE(void, nativeSetZFar)(JNIEnv*, jclass, jlong handle, jfloat value) {
    set_float(handle, "z_far", value, "nativeSetZFar");
}

AE_CAMERA_NATIVE(jfloat, nativeGetZFar)(JNIEnv*, jclass, jlong handle) {
    return get_float(handle, "z_far", "nativeGetZFar");
}

// Takes no handle: it acts on whatever scene camera the application holds at the time.
AE_CAMERA_NATIVE(void, nativeDestory)(JNIEnv*, jclass) { ae::ar_application_release_scene_camera(); }

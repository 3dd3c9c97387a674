/*
 * Turns Java handles back into wrapper pointers, and Java arrays and strings into native values. A
 * handle is the object's address as a jlong. It is accepted only when the live-wrapper table holds
 * that address under the expected kind, so a stale or mistyped handle gives null and a logged
 * error instead of a pointer. The array and string readers follow the same pattern: check the
 * input, log with the calling native's name and return false on failure, and copy only on success.
 */
#include "engine3d_handles.h"

#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "egl_backend/java_string.h"
#include "engine/log/log.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

const char* kind_name(WrapperKind kind) {
    switch (kind) {
    case WrapperKind::Camera: return "camera";
    case WrapperKind::Scene: return "scene";
    // Every kind other than camera and scene is reported as node.
    default: return "node";
    }
}

void* live(jlong handle, WrapperKind kind, const char* native) {
    // k_no_handle gives null without a log, because it means "no object" and is not an error.
    if (handle == k_no_handle) return nullptr;
    void* address = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    // A node handle looked up as a camera fails here, even when the address is live.
    if (is_live_wrapper(address, kind)) return address;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s: handle %lld is no live %s, ignored\n", native,
           static_cast<long long>(handle), kind_name(kind));
    return nullptr;
}

}  // namespace

// The table holds the address each object entered from its own constructor, which is the address
// of the most derived object; every handle Java gets is made from that same address.
ARNode* engine3d_node(jlong handle, const char* native) {
    return static_cast<ARNode*>(live(handle, WrapperKind::Node, native));
}

ARCamera* engine3d_camera(jlong handle, const char* native) {
    return static_cast<ARCamera*>(live(handle, WrapperKind::Camera, native));
}

ARScene* engine3d_scene(jlong handle, const char* native) {
    return static_cast<ARScene*>(live(handle, WrapperKind::Scene, native));
}

jlong engine3d_handle(const void* object) { return static_cast<jlong>(reinterpret_cast<intptr_t>(object)); }

bool engine3d_floats(JNIEnv* env, jfloatArray array, int count, float* out, const char* native) {
    // A null array counts as length 0, so it fails the same check as a short one.
    const jsize length = array ? env->GetArrayLength(array) : 0;
    // Longer arrays are accepted; only the first count floats are read.
    if (length < count) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s: %s of %d floats where %d are needed, ignored\n", native,
               array ? "an array" : "a null array", static_cast<int>(length), count);
        return false;
    }
    env->GetFloatArrayRegion(array, 0, count, out);
    return true;
}

bool engine3d_vec3(JNIEnv* env, jfloatArray array, glm::vec3& out, const char* native) {
    // Fills the vector's three floats in place through value_ptr.
    return engine3d_floats(env, array, 3, glm::value_ptr(out), native);
}

bool engine3d_vec4(JNIEnv* env, jfloatArray array, glm::vec4& out, const char* native) {
    return engine3d_floats(env, array, 4, glm::value_ptr(out), native);
}

bool engine3d_mat4(JNIEnv* env, jfloatArray array, glm::mat4& out, const char* native) {
    // The sixteen floats are copied straight into glm storage, which is column-major, so the Java
    // array is read as columns first.
    return engine3d_floats(env, array, 16, glm::value_ptr(out), native);
}

bool engine3d_string(JNIEnv* env, jstring text, std::string& out, const char* native) {
    if (!text) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s: a null string, ignored\n", native);
        return false;
    }
    out = java_string_to_utf8(env, text);
    return true;
}

}  // namespace ae

// Natives of LMVNode: a node's key-value properties by key (names, matrices, positions,
// rotations, scale), its interaction axis, hierarchy and mesh-material uniforms. A camera handle
// passes as a node.
#include <jni.h>

#include <algorithm>
#include <string>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/native_node_api.h"
#include "engine3d_handles.h"
#include "java_class_cache.h"

// Binds each native below to the LMVNode static method of the same name by pasting the JNI prefix.
#define AE_NODE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine3d_LMVNode_##name

namespace {

using ae::ARNode;

// The buffer through which a matrix uniform reaches the engine; the natives run on the render
// thread only.
float g_uniform_matrix[16];

// Reads a matrix property by key into a new 16-float Java array; null when the handle is refused,
// after engine3d_node has logged it.
jfloatArray get_mat4(JNIEnv* env, jlong handle, const char* key, const char* native) {
    ARNode* node = ae::engine3d_node(handle, native);
    if (!node) return nullptr;
    glm::mat4 value = ae::ar_node_get_mat44_property(node, key);
    return ae::BridgeHelperAndroid::mat4_to_jfloat_array(env, value);
}

// The identity default is only a placeholder: the property is written only when the node is live
// and the array holds 16 floats, else nothing changes.
void set_mat4(JNIEnv* env, jlong handle, jfloatArray array, const char* key, const char* native) {
    ARNode* node = ae::engine3d_node(handle, native);
    glm::mat4 value(1.0f);
    if (node && ae::engine3d_mat4(env, array, value, native)) ae::ar_node_set_mat44_property(node, key, value);
}

jfloatArray get_vec3(JNIEnv* env, jlong handle, const char* key, const char* native) {
    ARNode* node = ae::engine3d_node(handle, native);
    return node ? ae::BridgeHelperAndroid::vec3_to_jfloat_array(env, ae::ar_node_get_vec3_property(node, key).to_glm())
                : nullptr;
}

// The engine takes the three components separately, so the glm vector is unpacked here; a short or
// null array leaves the property untouched.
void set_vec3(JNIEnv* env, jlong handle, jfloatArray array, const char* key, const char* native) {
    ARNode* node = ae::engine3d_node(handle, native);
    glm::vec3 value(0.0f);
    if (node && ae::engine3d_vec3(env, array, value, native)) {
        ae::ar_node_set_vec3_property(node, key, value.x, value.y, value.z);
    }
}

// The floats an Integer, Float, Vector4f or Matrixf4x4 stands for: 4 or 16 (into `out`), 0 for
// any other class.
int uniform_floats(JNIEnv* env, jobject value, float* out) {
    // The classes and method IDs are taken from the shared cache rather than looked up on each
    // call.
    const ae::JavaClassCache& c = ae::g_utilclasses;
    if (!value) return 0;
    // A scalar fills all four lanes, so Integer 3 becomes (3, 3, 3, 3) and the caller treats it as
    // a vector uniform.
    if (env->IsInstanceOf(value, c.integer_class)) {
        const auto v = static_cast<float>(env->CallIntMethod(value, c.integer_int_value));
        for (int i = 0; i < 4; ++i) out[i] = v;
        return 4;
    }
    if (env->IsInstanceOf(value, c.float_class)) {
        const float v = env->CallFloatMethod(value, c.float_float_value);
        for (int i = 0; i < 4; ++i) out[i] = v;
        return 4;
    }
    const bool vector = env->IsInstanceOf(value, c.vector4f_class);
    // Any other class, such as Double, yields 0 and the uniform is left alone.
    if (!vector && !env->IsInstanceOf(value, c.matrix_class)) return 0;
    auto array = static_cast<jfloatArray>(env->CallObjectMethod(value, vector ? c.vector4f_to_array : c.matrix_get_matrix));
    // A throwing toArray or getMatrix leaves no pending exception behind; the uniform is then
    // skipped.
    if (ae::clear_exception(env)) return 0;
    const int count = vector ? 4 : 16;
    // Logs under nativeUpdateUniform because that is its only caller; a vector array shorter than
    // 4 or a matrix array shorter than 16 is refused.
    const bool read = ae::engine3d_floats(env, array, count, out, "nativeUpdateUniform");
    // The local reference is dropped on both outcomes.
    if (array) env->DeleteLocalRef(array);
    return read ? count : 0;
}

}  // namespace

// Left empty; the natives here need no per-class setup of their own.
AE_NODE_NATIVE(void, nativeInit)(JNIEnv*, jclass) {}

AE_NODE_NATIVE(jstring, nativeGetName)(JNIEnv* env, jclass, jlong handle) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetName");
    return node ? ae::utf8_to_java_string(env, ae::ar_node_get_string_property(node, "name")) : nullptr;
}

AE_NODE_NATIVE(void, nativeSetName)(JNIEnv* env, jclass, jlong handle, jstring name) {
    ARNode* node = ae::engine3d_node(handle, "nativeSetName");
    std::string text;
    // A null name is refused and logged, leaving the old name in place.
    if (node && ae::engine3d_string(env, name, text, "nativeSetName")) ae::ar_node_set_string_property(node, "name", text);
}

AE_NODE_NATIVE(jfloatArray, nativeGetTransform)(JNIEnv* env, jclass, jlong handle) {
    return get_mat4(env, handle, "transform", "nativeGetTransform");
}

AE_NODE_NATIVE(void, nativeSetTransform)(JNIEnv* env, jclass, jlong handle, jfloatArray matrix) {
    set_mat4(env, handle, matrix, "transform", "nativeSetTransform");
}

AE_NODE_NATIVE(jfloatArray, nativeGetWorldTransform)(JNIEnv* env, jclass, jlong handle) {
    return get_mat4(env, handle, "world_transform", "nativeGetWorldTransform");
}

AE_NODE_NATIVE(void, nativeSetWorldTransForm)(JNIEnv* env, jclass, jlong handle, jfloatArray matrix) {
    set_mat4(env, handle, matrix, "world_transform", "nativeSetWorldTransForm");
}

// Only a getter exists for initial_transform here; Java can read it but not replace it through
// this class.
AE_NODE_NATIVE(jfloatArray, nativeInitialTransform)(JNIEnv* env, jclass, jlong handle) {
    return get_mat4(env, handle, "initial_transform", "nativeInitialTransform");
}

AE_NODE_NATIVE(void, nativeSetPosition)(JNIEnv* env, jclass, jlong handle, jfloatArray xyz) {
    set_vec3(env, handle, xyz, "position", "nativeSetPosition");
}

AE_NODE_NATIVE(jfloatArray, nativeGetPosition)(JNIEnv* env, jclass, jlong handle) {
    return get_vec3(env, handle, "position", "nativeGetPosition");
}

AE_NODE_NATIVE(void, nativeSetWorldPosition)(JNIEnv* env, jclass, jlong handle, jfloatArray xyz) {
    set_vec3(env, handle, xyz, "world_position", "nativeSetWorldPosition");
}

AE_NODE_NATIVE(jfloatArray, nativeGetWorldPosition)(JNIEnv* env, jclass, jlong handle) {
    return get_vec3(env, handle, "world_position", "nativeGetWorldPosition");
}

// Scale is likewise read-only through these natives.
AE_NODE_NATIVE(jfloatArray, nativeGetScale)(JNIEnv* env, jclass, jlong handle) {
    return get_vec3(env, handle, "scale", "nativeGetScale");
}

AE_NODE_NATIVE(void, nativeSetRotation)(JNIEnv* env, jclass, jlong handle, jfloatArray xyzw) {
    ARNode* node = ae::engine3d_node(handle, "nativeSetRotation");
    glm::vec4 value(0.0f);
    if (node && ae::engine3d_vec4(env, xyzw, value, "nativeSetRotation")) {
        // The four floats go over unchanged under rotation_vec, apart from the Euler-angle
        // rotation stored under rotation_quat.
        ae::ar_node_set_vec4_property(node, "rotation_vec", ae::ARVec4(value));
    }
}

AE_NODE_NATIVE(jfloatArray, nativeGetRotation)(JNIEnv* env, jclass, jlong handle) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetRotation");
    return node ? ae::BridgeHelperAndroid::vec4_to_jfloat_array(env, ae::ar_node_get_vec4_property(node, "rotation_vec").to_glm())
                : nullptr;
}

AE_NODE_NATIVE(void, nativeSetEulerAngles)(JNIEnv* env, jclass, jlong handle, jfloatArray angles) {
    ARNode* node = ae::engine3d_node(handle, "nativeSetEulerAngles");
    glm::vec3 value(0.0f);
    if (node && ae::engine3d_vec3(env, angles, value, "nativeSetEulerAngles")) {
        // Angles are turned into a quaternion before storing, so nativeGetEulerAngles rebuilds
        // them from that quaternion instead of returning what was set.
        ae::ar_node_set_quat_property(node, "rotation_quat", ae::ARVec3(value.x, value.y, value.z).to_quaternion());
    }
}

AE_NODE_NATIVE(jfloatArray, nativeGetEulerAngles)(JNIEnv* env, jclass, jlong handle) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetEulerAngles");
    if (!node) return nullptr;
    const ae::ARVec3 angles = ae::ar_node_get_quat_property(node, "rotation_quat").to_euler_angles();
    return ae::BridgeHelperAndroid::vec3_to_jfloat_array(env, angles.to_glm());
}

AE_NODE_NATIVE(void, nativeSetRotateWorldAxis)(JNIEnv* env, jclass, jlong handle, jfloatArray xyz) {
    ARNode* node = ae::engine3d_node(handle, "nativeSetRotateWorldAxis");
    glm::vec3 axis(0.0f);
    if (node && ae::engine3d_vec3(env, xyz, axis, "nativeSetRotateWorldAxis")) {
        // The axis goes through its own engine call rather than the property keys.
        ae::ar_node_set_rotate_world_axis(node, axis.x, axis.y, axis.z);
    }
}

AE_NODE_NATIVE(jfloatArray, nativeGetRotateWorldAxis)(JNIEnv* env, jclass, jlong handle) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetRotateWorldAxis");
    return node ? ae::BridgeHelperAndroid::vec3_to_jfloat_array(env, ae::ar_node_get_rotate_world_axis(node).to_glm())
                : nullptr;
}

AE_NODE_NATIVE(jlong, nativeGetParentNodePtr)(JNIEnv*, jclass, jlong handle) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetParentNodePtr");
    // Two different answers: -1 for a refused handle, 0 when the node has no parent, since
    // engine3d_handle maps null to 0.
    return node ? ae::engine3d_handle(ae::ar_node_get_parent_node(node)) : ae::k_no_handle;
}

AE_NODE_NATIVE(jlong, nativeGetChildNodeByName)(JNIEnv* env, jclass, jlong handle, jstring name) {
    ARNode* node = ae::engine3d_node(handle, "nativeGetChildNodeByName");
    std::string text;
    // Null or refused input gives -1, while a live node without such a child gives 0.
    if (!node || !ae::engine3d_string(env, name, text, "nativeGetChildNodeByName")) return ae::k_no_handle;
    return ae::engine3d_handle(ae::ar_node_get_child_node_by_name(node, text));
}

// Chooses the engine call by how many floats the value stands for: 4 go as one ARVec4, 16 as one
// matrix, and 0 does nothing.
AE_NODE_NATIVE(void, nativeUpdateUniform)(JNIEnv* env, jclass, jlong handle, jstring name, jobject value) {
    ARNode* node = ae::engine3d_node(handle, "nativeUpdateUniform");
    std::string uniform;
    if (!node || !ae::engine3d_string(env, name, uniform, "nativeUpdateUniform")) return;
    // Sized for the largest case uniform_floats writes, a 4x4 matrix.
    float floats[16];
    const int count = uniform_floats(env, value, floats);
    if (count == 4) {
        ae::ar_node_update_uniform(node, uniform, ae::ARVec4(floats[0], floats[1], floats[2], floats[3]));
    } else if (count == 16) {
        // The engine is handed the file-scope buffer, not this stack array, with a count of 1 for
        // one matrix.
        std::copy(floats, floats + 16, g_uniform_matrix);
        ae::ar_node_update_uniform_array(node, uniform, 1, g_uniform_matrix);
    }
}

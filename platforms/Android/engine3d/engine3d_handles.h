// What every engine3d native checks before it touches the engine. Java holds scene objects as
// their addresses, and nothing stops it from passing back one kept over an unload, or any number:
// every handle is looked up in the live-wrapper table with the kind the native expects, so a
// stale, unknown or wrong-kind handle is refused with a log line naming the native instead of
// being used. Java arrays shorter than the floats a native reads, and null strings, are refused
// the same way.
#pragma once

#include <jni.h>

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ae {

class ARCamera;
class ARNode;
class ARScene;

// -1 is "no object": refused without a log line, as Java passes it on purpose.
constexpr jlong k_no_handle = -1;

// Null when the handle names no live object of that kind; a camera passes as a node.
ARNode* engine3d_node(jlong handle, const char* native);
ARCamera* engine3d_camera(jlong handle, const char* native);
ARScene* engine3d_scene(jlong handle, const char* native);

// An engine object's address for Java: 0 for null, -1 stays -1.
jlong engine3d_handle(const void* object);

// False, logged, for a null array or one shorter than `count`; otherwise `out` holds the floats.
bool engine3d_floats(JNIEnv* env, jfloatArray array, int count, float* out, const char* native);
bool engine3d_vec3(JNIEnv* env, jfloatArray array, glm::vec3& out, const char* native);
bool engine3d_vec4(JNIEnv* env, jfloatArray array, glm::vec4& out, const char* native);
bool engine3d_mat4(JNIEnv* env, jfloatArray array, glm::mat4& out, const char* native);

// False, logged, for a null string.
bool engine3d_string(JNIEnv* env, jstring text, std::string& out, const char* native);

}  // namespace ae

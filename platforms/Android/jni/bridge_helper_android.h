// Conversions between the Java objects that cross the JNI boundary and the engine's values:
// HashMap and MapData, ArrayList and ArrayData, and float arrays and glm values (Java strings:
// egl_backend/java_string.h).
// Every function works on the calling thread's environment and leaves the local references it
// returns to the caller's frame; per-entry references are deleted as it goes.
#pragma once

#include <jni.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"

namespace ae {

class BridgeHelperAndroid {
public:
    // True while no main application runs.
    static bool g_is_destoryed;

    // Fills the class cache unless its first slot is set already; false (cache left as it was) when
    // a class or method is missing.
    static bool init_class(JNIEnv* env);

    // Adds the map's entries to `target`; a null map adds nothing. A float array becomes a pointer entry
    // (a copy the reader frees with delete[]) only in the outermost map: a nested one is stored as a
    // copy, which keeps no pointer entries.
    static void jhashmap_to_mapdata(JNIEnv* env, jobject map, MapData& target);
    // A new map (the caller owns it), empty for a null map.
    static MapData* jhashmap_to_mapdata(JNIEnv* env, jobject map);
    static ArrayData jarraylist_to_arraydata(JNIEnv* env, jobject list);
    static jobject mapdata_to_jhashmap(JNIEnv* env, const MapData& map);
    static jobject arraydata_to_jarraylist(JNIEnv* env, const ArrayData& array);

    // Short arrays (and null ones) give zeros with a log line instead of reading past their end.
    static glm::vec3 jfloat_array_to_vec3(JNIEnv* env, jfloatArray array);
    static glm::vec4 jfloat_array_to_vec4(JNIEnv* env, jfloatArray array);
    static glm::mat4 jfloat_array_to_mat4(JNIEnv* env, jfloatArray& array);
    // A copy of every element (free it with delete[]); null for a null array.
    static float* jfloat_array_to_float_array(JNIEnv* env, jfloatArray array);
    static jfloatArray vec3_to_jfloat_array(JNIEnv* env, glm::vec3 value);
    static jfloatArray vec4_to_jfloat_array(JNIEnv* env, glm::vec4 value);
    static jfloatArray mat4_to_jfloat_array(JNIEnv* env, glm::mat4& value);
    // Null for a null pointer or a count of 0 or less.
    static jfloatArray float_array_to_jfloat_array(JNIEnv* env, const float* values, int count);
};

}  // namespace ae

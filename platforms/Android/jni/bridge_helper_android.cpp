#include "bridge_helper_android.h"

#include <string>
#include <unordered_set>

#include <glm/gtc/type_ptr.hpp>

#include "egl_backend/java_string.h"
#include "engine/log/log.h"
#include "java_class_cache.h"

namespace ae {

bool BridgeHelperAndroid::g_is_destoryed = true;

namespace {

const JavaClassCache& cache() { return g_utilclasses; }

// A Java method can throw (a value class's subclass may override its getter), and no further JNI
// call is allowed while an exception is pending: the value is dropped with a log line and the
// conversion goes on.
bool java_threw(JNIEnv* env, const char* method) {
    if (!clear_exception(env)) return false;
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java %s threw, value dropped\n", method);
    return true;
}

// Class of a Java value, in the order a map entry is tested; float arrays only count where allowed.
int kind_of(JNIEnv* env, jobject value, bool allow_float_array) {
    if (!value) return DATA_NONE;
    const JavaClassCache& c = cache();
    if (env->IsInstanceOf(value, c.integer_class)) return DATA_INT;
    if (env->IsInstanceOf(value, c.string_class)) return DATA_STRING;
    if (env->IsInstanceOf(value, c.hashmap_class)) return DATA_MAP;
    if (env->IsInstanceOf(value, c.float_class)) return DATA_FLOAT;
    if (env->IsInstanceOf(value, c.vector3f_class)) return DATA_VEC3;
    if (env->IsInstanceOf(value, c.vector4f_class)) return DATA_VEC4;
    if (env->IsInstanceOf(value, c.matrix_class)) return DATA_MAT44;
    if (env->IsInstanceOf(value, c.arraylist_class)) return DATA_ARRAY;
    if (allow_float_array && env->IsInstanceOf(value, c.float_array_class)) return DATA_POINTER;
    return DATA_NONE;
}

// Copies the first `count` elements; false, logged, for a null or shorter array, which would
// otherwise be read past its end.
bool read_floats(JNIEnv* env, jfloatArray array, float* out, int count) {
    if (!array) return false;
    jsize length = env->GetArrayLength(array);
    if (length < count) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "float array of %d elements, %d needed\n", static_cast<int>(length),
               count);
        return false;
    }
    env->GetFloatArrayRegion(array, 0, count, out);
    return true;
}

// Calls a no-argument method returning float[] and reads `count` floats of the result.
bool read_floats_of(JNIEnv* env, jobject value, jmethodID getter, float* out, int count) {
    auto array = static_cast<jfloatArray>(env->CallObjectMethod(value, getter));
    if (java_threw(env, "float array getter")) return false;
    bool read = read_floats(env, array, out, count);
    if (array) env->DeleteLocalRef(array);
    return read;
}

void read_map(JNIEnv* env, jobject map, MapData& target, bool keep_float_arrays);

// Reads a Java value of a known kind and hands it to the sink, which stores it in a map or list.
template <class Sink>
void read_value(JNIEnv* env, jobject value, int kind, Sink& sink) {
    const JavaClassCache& c = cache();
    switch (kind) {
    case DATA_INT: {
        const jint number = env->CallIntMethod(value, c.integer_int_value);
        if (!java_threw(env, "intValue")) sink(static_cast<int>(number));
        break;
    }
    case DATA_FLOAT: {
        const jfloat number = env->CallFloatMethod(value, c.float_float_value);
        if (!java_threw(env, "floatValue")) sink(static_cast<float>(number));
        break;
    }
    case DATA_STRING: sink(java_string_to_utf8(env, static_cast<jstring>(value))); break;
    case DATA_MAP: {
        // The nested map is stored as a copy, and a copy keeps no pointer entries: a float array
        // block there would be lost, so a nested map takes none.
        MapData nested;
        read_map(env, value, nested, false);
        sink(nested);
        break;
    }
    case DATA_ARRAY: sink(BridgeHelperAndroid::jarraylist_to_arraydata(env, value)); break;
    case DATA_VEC3: {
        float f[3];
        if (read_floats_of(env, value, c.vector3f_to_array, f, 3)) sink(ARVec3(f[0], f[1], f[2]));
        break;
    }
    case DATA_VEC4: {
        float f[4];
        if (read_floats_of(env, value, c.vector4f_to_array, f, 4)) sink(ARVec4(f[0], f[1], f[2], f[3]));
        break;
    }
    case DATA_MAT44: {
        glm::mat4 m;
        if (read_floats_of(env, value, c.matrix_get_matrix, glm::value_ptr(m), 16)) sink(ARMat44(m));
        break;
    }
    case DATA_POINTER: sink(BridgeHelperAndroid::jfloat_array_to_float_array(env, static_cast<jfloatArray>(value))); break;
    default: break;
    }
}

struct MapSink {
    MapData& map;
    const std::string& key;
    void operator()(int v) { map.put_int(key, v); }
    void operator()(float v) { map.put_float(key, v); }
    void operator()(const std::string& v) { map.put_string(key, v); }
    void operator()(const MapData& v) { map.put_map_data(key, v); }
    void operator()(const ArrayData& v) { map.put_array_data(key, v); }
    void operator()(const ARVec3& v) { map.put_vec3(key, v); }
    void operator()(const ARVec4& v) { map.put_vec4(key, v); }
    void operator()(const ARMat44& v) { map.put_mat44(key, v); }
    // The map does not own what a pointer entry points to: the block belongs to whoever reads it.
    void operator()(float* v) { map.put_pointer(key, v); }
};

struct ArraySink {
    ArrayData& array;
    void operator()(int v) { array.push_int(v); }
    void operator()(float v) { array.push_float(v); }
    void operator()(const std::string& v) { array.push_string(v); }
    void operator()(const MapData& v) { array.push_map_data(v); }
    void operator()(const ArrayData& v) { array.push_array_data(v); }
    void operator()(const ARVec3& v) { array.push_vec3(v); }
    void operator()(const ARVec4& v) { array.push_vec4(v); }
    void operator()(const ARMat44& v) { array.push_mat44(v); }
    void operator()(float* v) { delete[] v; }  // never reached: lists hold no float arrays
};

jobject new_float_object(JNIEnv* env, jclass clazz, jmethodID init, jmethodID setter, const float* values, int count) {
    jfloatArray array = BridgeHelperAndroid::float_array_to_jfloat_array(env, values, count);
    jobject object = env->NewObject(clazz, init);
    if (object && array) env->CallVoidMethod(object, setter, array);
    java_threw(env, "float array setter");
    if (array) env->DeleteLocalRef(array);
    return object;
}

// The Java value of an engine value; null for kinds that have none (pointers, vec2).
jobject value_to_java(JNIEnv* env, const DataValue& value) {
    const JavaClassCache& c = cache();
    switch (value.get_type()) {
    case DATA_MAP: return BridgeHelperAndroid::mapdata_to_jhashmap(env, *value.as_map_data());
    case DATA_INT: return env->NewObject(c.integer_class, c.integer_init, static_cast<jint>(*value.as_int()));
    case DATA_STRING: return utf8_to_java_string(env, *value.as_string());
    case DATA_FLOAT: return env->NewObject(c.float_class, c.float_init, static_cast<jfloat>(*value.as_float()));
    case DATA_VEC3: {
        const ARVec3& v = *value.as_vec3();
        return env->NewObject(c.vector3f_class, c.vector3f_init, v.x, v.y, v.z);
    }
    case DATA_VEC4: {
        const ARVec4& v = *value.as_vec4();
        return env->NewObject(c.vector4f_class, c.vector4f_init, v.x, v.y, v.z, v.w);
    }
    case DATA_MAT44: {
        glm::mat4 m = value.as_mat44()->to_glm();
        return new_float_object(env, c.matrix_class, c.matrix_init, c.matrix_set_matrix, glm::value_ptr(m), 16);
    }
    case DATA_ARRAY: return BridgeHelperAndroid::arraydata_to_jarraylist(env, *value.as_array_data());
    default: return nullptr;
    }
}

// The entries of a Java map; float arrays become pointer entries only when `keep_float_arrays`.
void read_map(JNIEnv* env, jobject map, MapData& target, bool keep_float_arrays) {
    if (!map) return;
    const JavaClassCache& c = cache();
    jobject key_set = env->CallObjectMethod(map, c.hashmap_key_set);
    if (java_threw(env, "keySet")) return;
    auto keys = key_set ? static_cast<jobjectArray>(env->CallObjectMethod(key_set, c.set_to_array)) : nullptr;
    if (java_threw(env, "toArray")) keys = nullptr;
    jsize count = keys ? env->GetArrayLength(keys) : 0;
    // Two Java keys can read as one (the text ends at a NUL; unpaired surrogates encode as '?'): the
    // first keeps the entry, since a later one would replace it, and a float array block replaced
    // so would be lost to whoever reads the map.
    std::unordered_set<std::string> names;
    for (jsize i = 0; i < count; ++i) {
        jobject key = env->GetObjectArrayElement(keys, i);
        jobject value = key ? env->CallObjectMethod(map, c.hashmap_get, key) : nullptr;
        if (java_threw(env, "get")) value = nullptr;
        // Only string keys name an entry; anything else would be read as a string by mistake.
        if (key && env->IsInstanceOf(key, c.string_class)) {
            std::string name = java_string_to_utf8(env, static_cast<jstring>(key));
            if (names.insert(name).second) {
                MapSink sink{target, name};
                read_value(env, value, kind_of(env, value, keep_float_arrays), sink);
            } else {
                AE_LOG(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "map key \"%s\" given twice, later entry skipped\n",
                       name.c_str());
            }
        } else {
            AE_LOG(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "map entry without a string key skipped\n");
        }
        if (value) env->DeleteLocalRef(value);
        if (key) env->DeleteLocalRef(key);
    }
    if (keys) env->DeleteLocalRef(keys);
    if (key_set) env->DeleteLocalRef(key_set);
}

}  // namespace

void BridgeHelperAndroid::jhashmap_to_mapdata(JNIEnv* env, jobject map, MapData& target) {
    read_map(env, map, target, true);
}

MapData* BridgeHelperAndroid::jhashmap_to_mapdata(JNIEnv* env, jobject map) {
    auto* result = new MapData();
    jhashmap_to_mapdata(env, map, *result);
    return result;
}

ArrayData BridgeHelperAndroid::jarraylist_to_arraydata(JNIEnv* env, jobject list) {
    if (!list) return ArrayData(DATA_NONE);
    auto elements = static_cast<jobjectArray>(env->CallObjectMethod(list, cache().arraylist_to_array));
    if (java_threw(env, "toArray")) elements = nullptr;
    jsize count = elements ? env->GetArrayLength(elements) : 0;
    int kind = DATA_NONE;
    if (count > 0) {
        jobject first = env->GetObjectArrayElement(elements, 0);
        kind = kind_of(env, first, false);
        if (first) env->DeleteLocalRef(first);
    }
    ArrayData result(kind);
    if (kind != DATA_NONE) {
        ArraySink sink{result};
        for (jsize i = 0; i < count; ++i) {
            jobject element = env->GetObjectArrayElement(elements, i);
            // A list holds one kind: a later element of another class (or null) cannot be read as
            // the first one's kind.
            if (kind_of(env, element, false) == kind) {
                read_value(env, element, kind, sink);
            } else {
                AE_LOG(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "list element %d is not of the list's kind %d, skipped\n",
                       static_cast<int>(i), kind);
            }
            if (element) env->DeleteLocalRef(element);
        }
    }
    if (elements) env->DeleteLocalRef(elements);
    return result;
}

jobject BridgeHelperAndroid::mapdata_to_jhashmap(JNIEnv* env, const MapData& map) {
    const JavaClassCache& c = cache();
    jobject result = env->NewObject(c.hashmap_class, c.hashmap_init);
    if (!result) return nullptr;
    for (const auto& entry : map.values()) {
        jobject value = value_to_java(env, entry.second);
        if (!value) continue;
        jstring key = utf8_to_java_string(env, entry.first);
        jobject previous = env->CallObjectMethod(result, c.hashmap_put, key, value);
        if (!java_threw(env, "put") && previous) env->DeleteLocalRef(previous);
        env->DeleteLocalRef(key);
        env->DeleteLocalRef(value);
    }
    return result;
}

jobject BridgeHelperAndroid::arraydata_to_jarraylist(JNIEnv* env, const ArrayData& array) {
    const JavaClassCache& c = cache();
    jobject result = env->NewObject(c.arraylist_class, c.arraylist_init);
    if (!result) return nullptr;
    for (const DataValue& element : array.elements()) {
        jobject value = value_to_java(env, element);
        if (!value) continue;
        env->CallBooleanMethod(result, c.arraylist_add, value);
        java_threw(env, "add");
        env->DeleteLocalRef(value);
    }
    return result;
}

glm::vec3 BridgeHelperAndroid::jfloat_array_to_vec3(JNIEnv* env, jfloatArray array) {
    glm::vec3 result(0.0f);
    read_floats(env, array, glm::value_ptr(result), 3);
    return result;
}

glm::vec4 BridgeHelperAndroid::jfloat_array_to_vec4(JNIEnv* env, jfloatArray array) {
    glm::vec4 result(0.0f);
    read_floats(env, array, glm::value_ptr(result), 4);
    return result;
}

glm::mat4 BridgeHelperAndroid::jfloat_array_to_mat4(JNIEnv* env, jfloatArray& array) {
    glm::mat4 result(0.0f);
    read_floats(env, array, glm::value_ptr(result), 16);
    return result;
}

float* BridgeHelperAndroid::jfloat_array_to_float_array(JNIEnv* env, jfloatArray array) {
    if (!array) return nullptr;
    jsize length = env->GetArrayLength(array);
    auto* result = new float[length > 0 ? length : 1];
    if (length > 0) env->GetFloatArrayRegion(array, 0, length, result);
    return result;
}

jfloatArray BridgeHelperAndroid::vec3_to_jfloat_array(JNIEnv* env, glm::vec3 value) {
    return float_array_to_jfloat_array(env, glm::value_ptr(value), 3);
}

jfloatArray BridgeHelperAndroid::vec4_to_jfloat_array(JNIEnv* env, glm::vec4 value) {
    return float_array_to_jfloat_array(env, glm::value_ptr(value), 4);
}

jfloatArray BridgeHelperAndroid::mat4_to_jfloat_array(JNIEnv* env, glm::mat4& value) {
    return float_array_to_jfloat_array(env, glm::value_ptr(value), 16);
}

jfloatArray BridgeHelperAndroid::float_array_to_jfloat_array(JNIEnv* env, const float* values, int count) {
    if (!values || count <= 0) return nullptr;
    jfloatArray array = env->NewFloatArray(count);
    if (array) env->SetFloatArrayRegion(array, 0, count, values);
    return array;
}

}  // namespace ae

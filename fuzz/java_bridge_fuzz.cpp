// Feeds Java maps built from arbitrary bytes to the natives' conversion of Java values into the
// engine's MapData, through a JNI environment without a JVM (fake_jni_env.h): nested maps and
// lists, boxed numbers, strings with any bytes, vectors and matrices whose arrays are too short,
// keys that are not strings, lists of mixed kinds, and getters that throw. What the engine reads
// is converted back to Java and read again, which must give the same values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "bridge_helper_android.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/data_value.h"
#include "engine/base/bridge/map_data.h"
#include "engine/log/str_format.h"
#include "fake_jni_env.h"

namespace {

using fake_jni::Kind;
using fake_jni::Object;

constexpr int kMaxDepth = 4;
constexpr int kMaxEntries = 6;

Object* make_value(fake_jni::Env& java, FuzzedDataProvider& in, int depth);

void fill_floats(FuzzedDataProvider& in, Object* value, size_t usual) {
    // Mostly the length the type has, sometimes shorter or longer.
    const size_t count = in.ConsumeBool() ? usual : in.ConsumeIntegralInRange<size_t>(0, usual + 2);
    for (size_t i = 0; i < count; ++i) value->floats.push_back(in.ConsumeFloatingPoint<float>());
}

// Entries under string keys of any bytes, none twice (as in a Java map), and a few keys of
// other classes.
void fill_map(fake_jni::Env& java, FuzzedDataProvider& in, Object* map, int depth) {
    const int count = in.ConsumeIntegralInRange<int>(0, kMaxEntries);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        Object* key = nullptr;
        if (in.ConsumeIntegralInRange<int>(0, 7) > 0) {
            std::string name = in.ConsumeRandomLengthString(8);
            if (!names.insert(name).second) continue;
            key = java.make(Kind::String);
            key->bytes = name;
        } else {
            key = make_value(java, in, kMaxDepth);
            if (key && key->kind == Kind::String && !names.insert(key->bytes).second) continue;
        }
        map->entries.emplace_back(key, make_value(java, in, depth + 1));
    }
}

Object* make_value(fake_jni::Env& java, FuzzedDataProvider& in, int depth) {
    static const Kind kinds[] = {Kind::Integer, Kind::Float,    Kind::String,     Kind::HashMap,
                                 Kind::ArrayList, Kind::Vector3f, Kind::Vector4f, Kind::Matrix,
                                 Kind::FloatArray, Kind::Other};
    const size_t pick = in.ConsumeIntegralInRange<size_t>(0, sizeof kinds / sizeof kinds[0]);
    if (pick == sizeof kinds / sizeof kinds[0]) return nullptr;
    Kind kind = kinds[pick];
    if (depth >= kMaxDepth && (kind == Kind::HashMap || kind == Kind::ArrayList)) kind = Kind::Integer;
    Object* value = java.make(kind);
    value->throws = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    switch (kind) {
    case Kind::Integer: value->number = in.ConsumeIntegral<int>(); break;
    case Kind::Float: value->real = in.ConsumeFloatingPoint<float>(); break;
    case Kind::String: value->bytes = in.ConsumeRandomLengthString(32); break;
    case Kind::HashMap: {
        const int count = in.ConsumeIntegralInRange<int>(0, kMaxEntries);
        fill_map(java, in, value, depth);
        break;
    }
    case Kind::ArrayList: {
        const int count = in.ConsumeIntegralInRange<int>(0, kMaxEntries);
        for (int i = 0; i < count; ++i) value->items.push_back(make_value(java, in, depth + 1));
        break;
    }
    case Kind::Vector3f: fill_floats(in, value, 3); break;
    case Kind::Vector4f: fill_floats(in, value, 4); break;
    case Kind::Matrix: fill_floats(in, value, 16); break;
    case Kind::FloatArray: fill_floats(in, value, 4); break;
    default: break;
    }
    return value;
}

std::string describe(const ae::DataValue& value);

// Entries in key order: a map keeps none of its own.
std::string describe(const ae::MapData& map) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : map.values()) {
        // Float arrays are handed to the engine as raw blocks and never go back to Java.
        if (entry.second.get_type() != ae::DATA_POINTER) entries[entry.first] = describe(entry.second);
    }
    std::string text = "{";
    for (const auto& entry : entries) text += entry.first + "=" + entry.second + ";";
    return text + "}";
}

std::string describe(const ae::DataValue& value) {
    switch (value.get_type()) {
    case ae::DATA_INT: return ae::str_format("i%d", *value.as_int());
    case ae::DATA_FLOAT: return ae::str_format("f%a", static_cast<double>(*value.as_float()));
    case ae::DATA_STRING: return "s" + *value.as_string();
    case ae::DATA_MAP: return describe(*value.as_map_data());
    case ae::DATA_ARRAY: {
        // A Java list carries no kind of its own: an empty one reads back as of none.
        const ae::ArrayData& array = *value.as_array_data();
        std::string text = array.elements().empty() ? "[" : ae::str_format("[%d:", array.get_type());
        for (const ae::DataValue& element : array.elements()) text += describe(element) + ",";
        return text + "]";
    }
    case ae::DATA_VEC3: {
        const ae::ARVec3& v = *value.as_vec3();
        return ae::str_format("v%a,%a,%a", double(v.x), double(v.y), double(v.z));
    }
    case ae::DATA_VEC4: {
        const ae::ARVec4& v = *value.as_vec4();
        return ae::str_format("v%a,%a,%a,%a", double(v.x), double(v.y), double(v.z), double(v.w));
    }
    case ae::DATA_MAT44: {
        const glm::mat4 m = value.as_mat44()->to_glm();
        std::string text = "m";
        for (int i = 0; i < 16; ++i) text += ae::str_format("%a,", double(m[i / 4][i % 4]));
        return text;
    }
    default: return ae::str_format("?%d", value.get_type());
    }
}

// The float arrays a map took over belong to its reader: this one frees them.
void free_blocks(const ae::MapData& map) {
    for (const auto& entry : map.values()) {
        if (entry.second.get_type() == ae::DATA_POINTER) delete[] static_cast<float*>(entry.second.as_pointer());
        if (entry.second.get_type() == ae::DATA_MAP) free_blocks(*entry.second.as_map_data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fake_jni::Env java;
    static const bool classes_found = ae::BridgeHelperAndroid::init_class(java.env());
    if (!classes_found) std::abort();
    FuzzedDataProvider in(data, size);
    Object* root = java.make(Kind::HashMap);
    fill_map(java, in, root, 0);

    ae::MapData read;
    ae::BridgeHelperAndroid::jhashmap_to_mapdata(java.env(), reinterpret_cast<jobject>(root), read);
    jobject back = ae::BridgeHelperAndroid::mapdata_to_jhashmap(java.env(), read);
    ae::MapData again;
    ae::BridgeHelperAndroid::jhashmap_to_mapdata(java.env(), back, again);
    if (describe(read) != describe(again)) {
        std::fprintf(stderr, "java_bridge_fuzz: read back differently:\n%s\n%s\n", describe(read).c_str(),
                     describe(again).c_str());
        std::abort();
    }
    free_blocks(read);
    free_blocks(again);
    java.clear();
    return 0;
}

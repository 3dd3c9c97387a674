// A counted handle tying a kind tag to a heap payload: the value cell of MapData and ArrayData.
// Payloads live on the heap so that pointers handed out by the containers stay valid while the
// containers grow or rehash.
#pragma once

#include <string>

namespace ae {

class MapData;
class ArrayData;
class ARVec2;
class ARVec3;
class ARVec4;
class ARMat44;

// Kind tags of stored values; the numbers are shared with the platform and script layers.
enum DataKind : int {
    DATA_NONE = -1,
    DATA_MAP = 0,
    DATA_INT = 1,
    DATA_STRING = 2,
    DATA_FLOAT = 3,
    DATA_VEC3 = 4,
    DATA_VEC4 = 5,
    DATA_MAT44 = 6,
    DATA_ARRAY = 7,
    DATA_POINTER = 8,  // the pointed-to object is not owned
    DATA_VEC2 = 9,
};

class DataValue {
public:
    DataValue() = default;
    explicit DataValue(int value);
    explicit DataValue(float value);
    explicit DataValue(const std::string& value);
    explicit DataValue(const ARVec2& value);
    explicit DataValue(const ARVec3& value);
    explicit DataValue(const ARVec4& value);
    explicit DataValue(const ARMat44& value);
    // Deep copies.
    explicit DataValue(const MapData& value);
    explicit DataValue(const ArrayData& value);
    static DataValue make_pointer(void* pointer);

    DataValue(const DataValue& other);
    DataValue(DataValue&& other) noexcept;
    DataValue& operator=(const DataValue& other);
    DataValue& operator=(DataValue&& other) noexcept;
    ~DataValue();

    int get_type() const { return _kind; }
    // A deep copy as a new handle; pointer values are not copied (an empty handle results).
    DataValue deep_copy() const;

    // Typed views of the payload; null when the value is of another kind.
    int* as_int() const;
    float* as_float() const;
    std::string* as_string() const;
    ARVec2* as_vec2() const;
    ARVec3* as_vec3() const;
    ARVec4* as_vec4() const;
    ARMat44* as_mat44() const;
    MapData* as_map_data() const;
    ArrayData* as_array_data() const;
    // The stored pointer value; null when the value is of another kind.
    void* as_pointer() const;

private:
    DataValue(int kind, void* payload);
    void _release();

    int _kind = DATA_NONE;
    void* _payload = nullptr;
    // Plain, not atomic: a handle and its copies belong to one thread at a time.
    int* _count = nullptr;
};

}  // namespace ae

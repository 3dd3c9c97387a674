// A list of values of one kind, fixed when the array is made: pushes and gets of another kind are
// refused with an ERROR line. Each array owns its elements; copies are deep.
#pragma once

#include <string>
#include <vector>

#include "engine/base/bridge/data_value.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class MapData;

class ArrayData {
public:
    // Element kind DATA_NONE: every push is refused.
    ArrayData() = default;
    // "map_data", "int", "string", "float", "vec3", "vec4", "mat44" or "array_data", matched
    // exactly; any other text gives DATA_NONE.
    explicit ArrayData(const std::string& type_name);
    explicit ArrayData(int kind) : _kind(kind) {}
    ArrayData(const ArrayData& other) { assign(other); }
    ArrayData(ArrayData&& other) = default;
    ArrayData& operator=(const ArrayData& other);
    // Replaces this array with a deep copy of `other`, its element kind included.
    void assign(const ArrayData& other);

    void push_int(int value);
    void push_float(float value);
    void push_string(const std::string& value);
    void push_vec3(const ARVec3& value);
    void push_vec4(const ARVec4& value);
    void push_mat44(const ARMat44& value);
    void push_map_data(const MapData& value);
    void push_array_data(const ArrayData& value);

    // The kind is checked first (a wrong kind logs and yields null, zero or empty); a right kind
    // with an index outside [0, size) throws std::out_of_range.
    int* get_int(int index) const;
    float* get_float(int index) const;
    std::string* get_string_p(int index) const;
    std::string get_string(int index) const;
    MapData* get_map_data(int index) const;
    ArrayData* get_array_data(int index) const;
    ARVec3 get_vec3(int index) const;
    ARVec4 get_vec4(int index) const;
    ARMat44 get_mat44(int index) const;

    int get_type() const { return _kind; }
    int get_size() const { return static_cast<int>(_elements.size()); }
    // Read access for the script layer, which hands vector and matrix elements to scripts as
    // objects that refer to the array's own memory.
    const std::vector<DataValue>& elements() const { return _elements; }
    // Text dump to standard output, not to the log.
    void print_all() const;

private:
    bool _push(int kind, DataValue value);
    const DataValue* _element(int kind, int index, const char* refusal) const;

    std::vector<DataValue> _elements;
    int _kind = DATA_NONE;
};

}  // namespace ae

// The engine's payload: a string-keyed map of typed values carried by every bridge message, timer,
// script call and the shared environment. Each map owns its values; every put stores a copy and
// every copy of a map is deep, so two maps never share a value.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/bridge/data_value.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class ArrayData;

class MapData {
public:
    using Values = std::unordered_map<std::string, DataValue>;

    MapData();
    MapData(const MapData& other);
    MapData(MapData&& other) = default;
    // Merges: copies the other map's values over this one's without clearing it first. There is
    // deliberately no move assignment, so that every assignment merges alike.
    MapData& operator=(const MapData& other);
    void copy_values(const MapData& other);

    // Each replaces whatever value of any kind the key held.
    void put_int(const std::string& key, int value);
    void put_float(const std::string& key, float value);
    void put_string(const std::string& key, const std::string& value);
    void put_vec2(const std::string& key, const ARVec2& value);
    void put_vec3(const std::string& key, const ARVec3& value);
    void put_vec4(const std::string& key, const ARVec4& value);
    void put_mat44(const std::string& key, const ARMat44& value);
    void put_map_data(const std::string& key, const MapData& value);
    void put_array_data(const std::string& key, const ArrayData& value);
    // The pointed-to object is not owned, and copies of the map leave the entry out.
    void put_pointer(const std::string& key, void* pointer);
    // Whole numbers that scripts hand over as floats are also kept here as ints, so that get_int
    // finds them while get_float still does.
    void put_fallback_int(const std::string& key, int value);
    // Empties the values map only: whole numbers that scripts stored stay findable by get_int.
    void clear_values() { _values.clear(); }

    // Pointers into the stored value: valid while the map holds that value. Null when absent or
    // of another kind; nothing is logged.
    int* get_int(const std::string& key) const;
    float* get_float(const std::string& key) const;
    std::string* get_string_p(const std::string& key) const;
    MapData* get_map_data(const std::string& key) const;
    ArrayData* get_array_data(const std::string& key) const;
    void* get_pointer(const std::string& key) const;

    // Copies, or the zero / empty value / default when absent or of another kind.
    std::string get_string(const std::string& key) const;
    ARVec2 get_vec2(const std::string& key) const;
    ARVec3 get_vec3(const std::string& key) const;
    ARVec4 get_vec4(const std::string& key) const;
    ARMat44 get_mat44(const std::string& key) const;
    int get_int_or(const std::string& key, int fallback) const;
    float get_float_or(const std::string& key, float fallback) const;
    std::string get_string_or(const std::string& key, std::string fallback) const;

    // Entries of the values map; fallback ints are not counted.
    int get_size() const { return static_cast<int>(_values.size()); }
    // Text dump to standard output, not to the log.
    void print_all() const;

    // Read access for the converters of the platform and script layers, which walk every entry.
    const Values& values() const { return _values; }
    const Values& fallback_ints() const { return _fallback_ints; }

private:
    const DataValue* _find(const std::string& key) const;

    Values _values;
    Values _fallback_ints;
};

}  // namespace ae

/*
 * Keeps two string-keyed maps of DataValue handles: _values, which every put_* but
 * put_fallback_int replaces into, and _fallback_ints, which only get_int consults, after _values.
 * Pointer getters return views into stored payloads, copy getters a default when absent or of
 * another kind. Copy construction and assignment both run copy_values, a deep merge that skips
 * pointer entries and leaves fallback ints alone.
 */
#include "engine/base/bridge/map_data.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/base/bridge/array_data.h"

namespace ae {

MapData::MapData() {
    // Each map rehashes into more buckets once its entries outnumber its buckets.
    _values.max_load_factor(1.0f);
    _fallback_ints.max_load_factor(1.0f);
}

// Delegating first sets the load factors, then merges into the still empty map.
MapData::MapData(const MapData& other) : MapData() { copy_values(other); }

// Example: {a: 1, b: 2} assigned from {b: 5} ends as {a: 1, b: 5}; its own fallback ints stay and
// the other's are not copied.
MapData& MapData::operator=(const MapData& other) {
    copy_values(other);
    return *this;
}

// Pointer entries are left out and fallback ints are not read: a copy holds only values it owns.
// The copies are made before any is stored, because `other` may be a map nested in this one that
// the stores would replace while it is being read.
void MapData::copy_values(const MapData& other) {
    if (this == &other) return;
    std::vector<std::pair<std::string, DataValue>> copies;
    copies.reserve(other._values.size());
    for (const auto& [key, value] : other._values) {
        if (value.get_type() != DATA_POINTER) copies.emplace_back(key, value.deep_copy());
    }
    for (auto& [key, value] : copies) _values[key] = std::move(value);
}

// operator[] adds an empty handle for a new key; the move assignment then releases the old handle,
// freeing its payload unless a copy still shares it.
void MapData::put_int(const std::string& key, int value) { _values[key] = DataValue(value); }
void MapData::put_float(const std::string& key, float value) { _values[key] = DataValue(value); }
void MapData::put_string(const std::string& key, const std::string& value) { _values[key] = DataValue(value); }
void MapData::put_vec2(const std::string& key, const ARVec2& value) { _values[key] = DataValue(value); }
void MapData::put_vec3(const std::string& key, const ARVec3& value) { _values[key] = DataValue(value); }
void MapData::put_vec4(const std::string& key, const ARVec4& value) { _values[key] = DataValue(value); }
void MapData::put_mat44(const std::string& key, const ARMat44& value) { _values[key] = DataValue(value); }
void MapData::put_map_data(const std::string& key, const MapData& value) { _values[key] = DataValue(value); }
void MapData::put_array_data(const std::string& key, const ArrayData& value) { _values[key] = DataValue(value); }
void MapData::put_pointer(const std::string& key, void* pointer) { _values[key] = DataValue::make_pointer(pointer); }
// A later put_* of another kind under the same key leaves this int in place.
void MapData::put_fallback_int(const std::string& key, int value) { _fallback_ints[key] = DataValue(value); }

const DataValue* MapData::_find(const std::string& key) const {
    auto it = _values.find(key);
    // Map nodes do not move on rehash, so this address holds until the entry is erased.
    return it == _values.end() ? nullptr : &it->second;
}

int* MapData::get_int(const std::string& key) const {
    const DataValue* value = _find(key);
    // Example: put_fallback_int("n", 3) then put_float("n", 3.0f): get_float gives 3.0, and
    // get_int finds a float here, so it returns the fallback 3.
    if (value && value->as_int()) return value->as_int();
    auto fallback = _fallback_ints.find(key);
    return fallback == _fallback_ints.end() ? nullptr : fallback->second.as_int();
}

float* MapData::get_float(const std::string& key) const {
    const DataValue* value = _find(key);
    return value ? value->as_float() : nullptr;
}

std::string* MapData::get_string_p(const std::string& key) const {
    const DataValue* value = _find(key);
    return value ? value->as_string() : nullptr;
}

MapData* MapData::get_map_data(const std::string& key) const {
    const DataValue* value = _find(key);
    return value ? value->as_map_data() : nullptr;
}

ArrayData* MapData::get_array_data(const std::string& key) const {
    const DataValue* value = _find(key);
    return value ? value->as_array_data() : nullptr;
}

void* MapData::get_pointer(const std::string& key) const {
    const DataValue* value = _find(key);
    return value ? value->as_pointer() : nullptr;
}

std::string MapData::get_string(const std::string& key) const { return get_string_or(key, std::string()); }

ARVec2 MapData::get_vec2(const std::string& key) const {
    const DataValue* value = _find(key);
    // The kind is tested before dereferencing, so a wrong-kind entry gives a default-constructed
    // vector.
    return value && value->as_vec2() ? *value->as_vec2() : ARVec2();
}

ARVec3 MapData::get_vec3(const std::string& key) const {
    const DataValue* value = _find(key);
    return value && value->as_vec3() ? *value->as_vec3() : ARVec3();
}

ARVec4 MapData::get_vec4(const std::string& key) const {
    const DataValue* value = _find(key);
    return value && value->as_vec4() ? *value->as_vec4() : ARVec4();
}

ARMat44 MapData::get_mat44(const std::string& key) const {
    const DataValue* value = _find(key);
    return value && value->as_mat44() ? *value->as_mat44() : ARMat44();
}

int MapData::get_int_or(const std::string& key, int fallback) const {
    // Built on get_int, so fallback ints count here; get_float_or has no such fallback.
    const int* value = get_int(key);
    return value ? *value : fallback;
}

float MapData::get_float_or(const std::string& key, float fallback) const {
    const float* value = get_float(key);
    return value ? *value : fallback;
}

std::string MapData::get_string_or(const std::string& key, std::string fallback) const {
    const std::string* value = get_string_p(key);
    // The caller's fallback is moved out rather than copied again.
    return value ? *value : std::move(fallback);
}

void MapData::print_all() const {
    std::puts("{");
    for (const auto& [key, value] : _values) {
        // Entries print in unordered iteration order; DATA_VEC2 and DATA_POINTER entries reach
        // default and are skipped.
        switch (value.get_type()) {
            case DATA_MAP:
                std::printf("%s:", key.c_str());
                value.as_map_data()->print_all();
                break;
            case DATA_ARRAY:
                std::printf("%s:", key.c_str());
                value.as_array_data()->print_all();
                break;
            case DATA_INT: std::printf("%s = %d \n", key.c_str(), *value.as_int()); break;
            case DATA_FLOAT: std::printf("%s = %f \n", key.c_str(), static_cast<double>(*value.as_float())); break;
            case DATA_STRING: std::printf("%s = %s \n", key.c_str(), value.as_string()->c_str()); break;
            case DATA_VEC3: std::printf("%s = %s \n", key.c_str(), value.as_vec3()->to_string().c_str()); break;
            case DATA_VEC4: std::printf("%s = %s \n", key.c_str(), value.as_vec4()->to_string().c_str()); break;
            case DATA_MAT44: std::printf("%s = %s \n", key.c_str(), value.as_mat44()->to_string().c_str()); break;
            default: break;
        }
    }
    std::puts("}");
    std::puts("extra data: {");
    // Printed through get_int_or, so a key that also holds an int in _values shows that int, not
    // the fallback.
    for (const auto& entry : _fallback_ints) std::printf("%s = %d \n", entry.first.c_str(), get_int_or(entry.first, 0));
    std::puts("}");
}

}  // namespace ae

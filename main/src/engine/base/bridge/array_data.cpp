/*
 * Holds values of one element kind, fixed at construction by name through k_kinds or by number,
 * each element a DataValue owning its own payload. Pushes pass through _push, which refuses any
 * other kind; typed reads pass through _element, which checks the kind before the index. Copy
 * construction and copy assignment both run assign, so no copy shares a payload with its source.
 */
#include "engine/base/bridge/array_data.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Row positions equal the DATA_MAP ... DATA_ARRAY tag numbers, so a kind indexes its name and its
// refusal text directly.
struct KindText {
    const char* type_name;
    const char* push_refusal;
};

// Indexed by kind 0 ... 7.
constexpr KindText k_kinds[] = {
    {"map_data", "not allow push a non-map-data value to a map-data array\n"},
    {"int", "not allow push a non-int value to a int array\n"},
    {"string", "not allow push a non-string value to a string array\n"},
    {"float", "not allow push a non-float value to a float array\n"},
    {"vec3", "not allow push a non-vec3 value to a vec3 array\n"},
    {"vec4", "not allow push a non-vec4 value to a vec4 array\n"},
    {"mat44", "not allow push a non-mat44 value to a mat44 array\n"},
    {"array_data", "not allow push a non-array-data value to a array-data array\n"},
};

}  // namespace

// Example: "float" matches row 3 and sets _kind to DATA_FLOAT; "Float" matches no row, so _kind
// stays DATA_NONE.
ArrayData::ArrayData(const std::string& type_name) {
    for (int kind = 0; kind < static_cast<int>(std::size(k_kinds)); ++kind) {
        if (type_name == k_kinds[kind].type_name) _kind = kind;
    }
}

ArrayData& ArrayData::operator=(const ArrayData& other) {
    assign(other);
    return *this;
}

// Built aside first: `other` may be an element of this array.
void ArrayData::assign(const ArrayData& other) {
    if (this == &other) return;
    std::vector<DataValue> copies;
    copies.reserve(other._elements.size());
    // deep_copy gives each element a fresh payload, so the two arrays change independently
    // afterwards.
    for (const DataValue& element : other._elements) copies.push_back(element.deep_copy());
    _kind = other._kind;
    _elements = std::move(copies);
}

// The pushed kind is always one of 0 ... 7, so its refusal text exists.
bool ArrayData::_push(int kind, DataValue value) {
    // The text follows the pushed kind, not the array's: pushing a float onto an "int" array
    // (_kind 1, kind 3) logs the float row's line.
    if (_kind != kind) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s", k_kinds[kind].push_refusal);
        return false;
    }
    _elements.push_back(std::move(value));
    return true;
}

// The bool from _push is dropped, so a refused push shows only in the log and leaves the size
// unchanged.
void ArrayData::push_int(int value) { _push(DATA_INT, DataValue(value)); }
void ArrayData::push_float(float value) { _push(DATA_FLOAT, DataValue(value)); }
void ArrayData::push_string(const std::string& value) { _push(DATA_STRING, DataValue(value)); }
void ArrayData::push_vec3(const ARVec3& value) { _push(DATA_VEC3, DataValue(value)); }
void ArrayData::push_vec4(const ARVec4& value) { _push(DATA_VEC4, DataValue(value)); }
void ArrayData::push_mat44(const ARMat44& value) { _push(DATA_MAT44, DataValue(value)); }
void ArrayData::push_map_data(const MapData& value) { _push(DATA_MAP, DataValue(value)); }
void ArrayData::push_array_data(const ArrayData& value) { _push(DATA_ARRAY, DataValue(value)); }

const DataValue* ArrayData::_element(int kind, int index, const char* refusal) const {
    // Kind comes before index, so a wrong-kind read with a bad index logs and returns null instead
    // of throwing.
    if (_kind != kind) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s", refusal);
        return nullptr;
    }
    // Example: with 3 elements, 0 to 2 pass and -1 or 3 throw; the size_t cast only follows this
    // check, so a negative index never wraps.
    if (index < 0 || index >= get_size()) throw std::out_of_range("ArrayData index out of range");
    return &_elements[static_cast<size_t>(index)];
}

int* ArrayData::get_int(int index) const {
    const DataValue* e = _element(DATA_INT, index, "not allow get a non-int value from a int array\n");
    // Points into the element's heap payload, writable although the method is const, and valid
    // while the array holds that element.
    return e ? e->as_int() : nullptr;
}

float* ArrayData::get_float(int index) const {
    const DataValue* e = _element(DATA_FLOAT, index, "not allow get a non-float value from a float array\n");
    return e ? e->as_float() : nullptr;
}

std::string* ArrayData::get_string_p(int index) const {
    const DataValue* e = _element(DATA_STRING, index, "not allow get a non-string_p value from a string array\n");
    return e ? e->as_string() : nullptr;
}

std::string ArrayData::get_string(int index) const {
    const DataValue* e = _element(DATA_STRING, index, "not allow get a non-string value from a string array\n");
    return e ? *e->as_string() : std::string();
}

MapData* ArrayData::get_map_data(int index) const {
    const DataValue* e = _element(DATA_MAP, index, "not allow get a non-map-data value from a map-data array\n");
    return e ? e->as_map_data() : nullptr;
}

ArrayData* ArrayData::get_array_data(int index) const {
    const DataValue* e =
        _element(DATA_ARRAY, index, "not allow get a non-array-data value from a array-data array\n");
    return e ? e->as_array_data() : nullptr;
}

ARVec3 ArrayData::get_vec3(int index) const {
    const DataValue* e = _element(DATA_VEC3, index, "not allow get a non-vec3 value from a vec3 array\n");
    // A wrong kind yields a default-constructed vector, since a returned value cannot be null.
    return e ? *e->as_vec3() : ARVec3();
}

ARVec4 ArrayData::get_vec4(int index) const {
    const DataValue* e = _element(DATA_VEC4, index, "not allow get a non-vec4 value from a vec4 array\n");
    return e ? *e->as_vec4() : ARVec4();
}

ARMat44 ArrayData::get_mat44(int index) const {
    const DataValue* e = _element(DATA_MAT44, index, "not allow get a non-mat44 value from a mat44 array\n");
    return e ? *e->as_mat44() : ARMat44();
}

void ArrayData::print_all() const {
    std::puts("{");
    for (int i = 0; i < get_size(); ++i) {
        const DataValue& e = _elements[static_cast<size_t>(i)];
        // The array's kind picks the format for every element; _push and assign keep elements of
        // that one kind, so these views are non-null.
        switch (_kind) {
            case DATA_INT: std::printf("%d: %d \n", i, *e.as_int()); break;
            case DATA_FLOAT: std::printf("%d: %f \n", i, static_cast<double>(*e.as_float())); break;
            case DATA_STRING: std::printf("%d: %s \n", i, e.as_string()->c_str()); break;
            case DATA_VEC3: std::printf("%d: %s \n", i, e.as_vec3()->to_string().c_str()); break;
            case DATA_VEC4: std::printf("%d: %s \n", i, e.as_vec4()->to_string().c_str()); break;
            case DATA_MAT44: std::printf("%d: %s \n", i, e.as_mat44()->to_string().c_str()); break;
            // Nested maps and arrays print themselves recursively after the index label.
            case DATA_MAP:
                std::printf("%d :", i);
                e.as_map_data()->print_all();
                break;
            case DATA_ARRAY:
                std::printf("%d :", i);
                e.as_array_data()->print_all();
                break;
            default: break;
        }
    }
    std::puts("}");
}

}  // namespace ae

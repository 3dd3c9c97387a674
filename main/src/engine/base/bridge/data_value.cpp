/*
 * Implements a shared, counted handle: each typed constructor allocates a heap payload and a count
 * of 1, copies share both and add one, and moves hand them over, leaving the source empty.
 * _release subtracts one and at zero frees the payload through destroy_payload, which casts back
 * to the type the tag names. Only deep_copy makes an independent payload; the as_* views return
 * the payload only when the tag matches.
 */
#include "engine/base/bridge/data_value.h"

#include <utility>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

namespace {

// Example: as_float on an int value compares tag 1 with 3 and gets null, so an int is never read
// as a float.
template <typename T>
T* payload_if(int kind, int wanted, void* payload) {
    return kind == wanted ? static_cast<T*>(payload) : nullptr;
}

// Each cast matches the type the constructors allocate for that tag. DATA_POINTER frees only the
// box, never the object it points to.
void destroy_payload(int kind, void* payload) {
    switch (kind) {
        case DATA_MAP: delete static_cast<MapData*>(payload); break;
        case DATA_INT: delete static_cast<int*>(payload); break;
        case DATA_STRING: delete static_cast<std::string*>(payload); break;
        case DATA_FLOAT: delete static_cast<float*>(payload); break;
        case DATA_VEC3: delete static_cast<ARVec3*>(payload); break;
        case DATA_VEC4: delete static_cast<ARVec4*>(payload); break;
        case DATA_MAT44: delete static_cast<ARMat44*>(payload); break;
        case DATA_ARRAY: delete static_cast<ArrayData*>(payload); break;
        case DATA_POINTER: delete static_cast<void**>(payload); break;
        case DATA_VEC2: delete static_cast<ARVec2*>(payload); break;
        default: break;
    }
}

}  // namespace

// Every typed constructor and make_pointer funnels here, so only a default or moved-from handle
// has a null count.
DataValue::DataValue(int kind, void* payload) : _kind(kind), _payload(payload), _count(new int(1)) {}

DataValue::DataValue(int value) : DataValue(DATA_INT, new int(value)) {}
DataValue::DataValue(float value) : DataValue(DATA_FLOAT, new float(value)) {}
DataValue::DataValue(const std::string& value) : DataValue(DATA_STRING, new std::string(value)) {}
DataValue::DataValue(const ARVec2& value) : DataValue(DATA_VEC2, new ARVec2(value)) {}
DataValue::DataValue(const ARVec3& value) : DataValue(DATA_VEC3, new ARVec3(value)) {}
DataValue::DataValue(const ARVec4& value) : DataValue(DATA_VEC4, new ARVec4(value)) {}
DataValue::DataValue(const ARMat44& value) : DataValue(DATA_MAT44, new ARMat44(value)) {}
DataValue::DataValue(const MapData& value) : DataValue(DATA_MAP, new MapData(value)) {}
DataValue::DataValue(const ArrayData& value) : DataValue(DATA_ARRAY, new ArrayData(value)) {}

DataValue DataValue::make_pointer(void* pointer) { return DataValue(DATA_POINTER, new void*(pointer)); }

DataValue::DataValue(const DataValue& other) : _kind(other._kind), _payload(other._payload), _count(other._count) {
    if (_count) ++*_count;
}

// The source ends empty, so its destructor releases nothing and the shared count is unchanged.
DataValue::DataValue(DataValue&& other) noexcept
    : _kind(std::exchange(other._kind, DATA_NONE)),
      _payload(std::exchange(other._payload, nullptr)),
      _count(std::exchange(other._count, nullptr)) {}

DataValue& DataValue::operator=(const DataValue& other) {
    // Without this check _release could drop the last reference and free the payload about to be
    // re-shared.
    if (this == &other) return *this;
    _release();
    _kind = other._kind;
    _payload = other._payload;
    _count = other._count;
    if (_count) ++*_count;
    return *this;
}

DataValue& DataValue::operator=(DataValue&& other) noexcept {
    if (this == &other) return *this;
    _release();
    _kind = std::exchange(other._kind, DATA_NONE);
    _payload = std::exchange(other._payload, nullptr);
    _count = std::exchange(other._count, nullptr);
    return *this;
}

DataValue::~DataValue() { _release(); }

void DataValue::_release() {
    // Example: a value and one copy share count 2; the first release leaves 1 and frees nothing,
    // the second reaches 0 and deletes payload and count.
    if (_count && --*_count == 0) {
        destroy_payload(_kind, _payload);
        delete _count;
    }
    // Cleared in every case, so the handle reads as empty and a second release does nothing.
    _kind = DATA_NONE;
    _payload = nullptr;
    _count = nullptr;
}

DataValue DataValue::deep_copy() const {
    switch (_kind) {
        case DATA_MAP: return DataValue(*as_map_data());
        case DATA_INT: return DataValue(*as_int());
        case DATA_STRING: return DataValue(*as_string());
        case DATA_FLOAT: return DataValue(*as_float());
        case DATA_VEC3: return DataValue(*as_vec3());
        case DATA_VEC4: return DataValue(*as_vec4());
        case DATA_MAT44: return DataValue(*as_mat44());
        case DATA_ARRAY: return DataValue(*as_array_data());
        case DATA_VEC2: return DataValue(*as_vec2());
        // DATA_POINTER and DATA_NONE land here, giving an empty handle.
        default: return DataValue();
    }
}

int* DataValue::as_int() const { return payload_if<int>(_kind, DATA_INT, _payload); }
float* DataValue::as_float() const { return payload_if<float>(_kind, DATA_FLOAT, _payload); }
std::string* DataValue::as_string() const { return payload_if<std::string>(_kind, DATA_STRING, _payload); }
ARVec2* DataValue::as_vec2() const { return payload_if<ARVec2>(_kind, DATA_VEC2, _payload); }
ARVec3* DataValue::as_vec3() const { return payload_if<ARVec3>(_kind, DATA_VEC3, _payload); }
ARVec4* DataValue::as_vec4() const { return payload_if<ARVec4>(_kind, DATA_VEC4, _payload); }
ARMat44* DataValue::as_mat44() const { return payload_if<ARMat44>(_kind, DATA_MAT44, _payload); }
MapData* DataValue::as_map_data() const { return payload_if<MapData>(_kind, DATA_MAP, _payload); }
ArrayData* DataValue::as_array_data() const { return payload_if<ArrayData>(_kind, DATA_ARRAY, _payload); }

void* DataValue::as_pointer() const {
    // A pointer value's payload is a heap box holding the pointer, so it is unboxed here.
    void** box = payload_if<void*>(_kind, DATA_POINTER, _payload);
    return box ? *box : nullptr;
}

}  // namespace ae

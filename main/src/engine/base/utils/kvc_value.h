// One property value of a key-value coded object, tagged with its type.
#pragma once

#include <string>
#include <typeinfo>

#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class KVCObserverCaller;

class KVCValue {
public:
    const std::type_info* type = nullptr;
    int int_value = 0;
    bool bool_value = false;
    float float_value = 0.0f;
    std::string string_value;
    ARVec2 vec2_value;
    ARVec3 vec3_value;
    ARVec4 vec4_value;
    ARMat44 mat44_value;
    ARQuat quat_value;

    void reset();
    // Same supported type and the same value: numbers, texts and quaternions exactly, vectors per
    // component within 0.000001, matrices per element within 0.000001.
    bool equals(const KVCValue& other) const;
    // The member that holds a value of `type`; null for a type outside the supported list.
    void* slot_for(const std::type_info& type);
    // The value as text: decimal, 0 or 1, six decimals, the text itself or the vector's own text;
    // "nil" for an unsupported type.
    std::string to_string() const;

    // Whether values of this type can be declared.
    static bool supported(const std::type_info& type);
    // Calls the observer `id` with the key and the old and new values in the type's call format.
    static void notify(KVCObserverCaller* caller, int id, const std::string& key, const KVCValue& before,
                       const KVCValue& after);
};

}  // namespace ae

/*
 * Drives every KVCValue operation from one table row per supported type, found by a linear match
 * on type_info. KVC fills a value through slot_for, decides through equals whether an observer
 * hears of a change, and hands both values to notify, which forwards them to the installed caller
 * with a format naming the key's string and the two values' types. A value whose type has no row
 * has no slot, reads as "nil", never equals anything and notifies nobody.
 */
#include "engine/base/utils/kvc_value.h"

#include "engine/base/utils/kvc_observer_caller.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

// One row per supported type: where a KVCValue keeps it, how it reads as text, when two values
// count as equal, and how an observer hears of a change (the call format pushes the key and then
// the old and the new value).
struct TypeRow {
    const std::type_info& type;
    void* (*slot)(KVCValue&);
    std::string (*text)(const KVCValue&);
    bool (*same)(const KVCValue&, const KVCValue&);
    void (*notify)(KVCObserverCaller*, int, const char*, const KVCValue&, const KVCValue&);
};

// Searched front to back, the first row whose type matches is the one used.
const TypeRow kRows[] = {
    {typeid(int), [](KVCValue& v) -> void* { return &v.int_value; },
     [](const KVCValue& v) { return std::to_string(v.int_value); },
     [](const KVCValue& a, const KVCValue& b) { return a.int_value == b.int_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         // Format "sii": the key as a string, then the old and new integers.
         c->call(id, "sii", key, a.int_value, b.int_value);
     }},
    {typeid(bool), [](KVCValue& v) -> void* { return &v.bool_value; },
     [](const KVCValue& v) { return std::string(v.bool_value ? "1" : "0"); },
     [](const KVCValue& a, const KVCValue& b) { return a.bool_value == b.bool_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         // Booleans go through the int overload as 0 or 1, while the format marks them with "b".
         c->call(id, "sbb", key, static_cast<int>(a.bool_value), static_cast<int>(b.bool_value));
     }},
    {typeid(float), [](KVCValue& v) -> void* { return &v.float_value; },
     [](const KVCValue& v) { return str_format("%f", v.float_value); },
     [](const KVCValue& a, const KVCValue& b) { return a.float_value == b.float_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         // Floats are widened to double for the call; equality is exact, so a NaN value differs
         // from itself and reads as changed at every check.
         c->call(id, "sff", key, static_cast<double>(a.float_value), static_cast<double>(b.float_value));
     }},
    {typeid(std::string), [](KVCValue& v) -> void* { return &v.string_value; },
     [](const KVCValue& v) { return v.string_value; },
     [](const KVCValue& a, const KVCValue& b) { return a.string_value == b.string_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         // The c_str pointers are valid only during the call, as both strings belong to the values
         // given to notify.
         c->call(id, "sss", key, a.string_value.c_str(), b.string_value.c_str());
     }},
    {typeid(ARVec2), [](KVCValue& v) -> void* { return &v.vec2_value; },
     [](const KVCValue& v) { return v.vec2_value.to_string(); },
     [](const KVCValue& a, const KVCValue& b) { return a.vec2_value == b.vec2_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         // Engine values go by address, with the format naming each type in angle brackets.
         c->call(id, "s<ae::ARVec2><ae::ARVec2>", key, &a.vec2_value, &b.vec2_value);
     }},
    {typeid(ARVec3), [](KVCValue& v) -> void* { return &v.vec3_value; },
     [](const KVCValue& v) { return v.vec3_value.to_string(); },
     [](const KVCValue& a, const KVCValue& b) { return a.vec3_value == b.vec3_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         c->call(id, "s<ae::ARVec3><ae::ARVec3>", key, &a.vec3_value, &b.vec3_value);
     }},
    {typeid(ARVec4), [](KVCValue& v) -> void* { return &v.vec4_value; },
     [](const KVCValue& v) { return v.vec4_value.to_string(); },
     [](const KVCValue& a, const KVCValue& b) { return a.vec4_value == b.vec4_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         c->call(id, "s<ae::ARVec4><ae::ARVec4>", key, &a.vec4_value, &b.vec4_value);
     }},
    {typeid(ARMat44), [](KVCValue& v) -> void* { return &v.mat44_value; },
     [](const KVCValue& v) { return v.mat44_value.to_string(); },
     [](const KVCValue& a, const KVCValue& b) { return a.mat44_value == b.mat44_value; },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         c->call(id, "s<ae::ARMat44><ae::ARMat44>", key, &a.mat44_value, &b.mat44_value);
     }},
    {typeid(ARQuat), [](KVCValue& v) -> void* { return &v.quat_value; },
     [](const KVCValue& v) { return v.quat_value.to_string(); },
     [](const KVCValue& a, const KVCValue& b) {
         const ARQuat& p = a.quat_value;
         const ARQuat& q = b.quat_value;
         // Quaternions compare component by component with exact float equality.
         return p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w;
     },
     [](KVCObserverCaller* c, int id, const char* key, const KVCValue& a, const KVCValue& b) {
         c->call(id, "s<ae::ARQuat><ae::ARQuat>", key, &a.quat_value, &b.quat_value);
     }},
};

const TypeRow* find_row(const std::type_info* type) {
    if (!type) return nullptr;
    for (const TypeRow& row : kRows) {
        if (row.type == *type) return &row;
    }
    return nullptr;
}

}  // namespace

void KVCValue::reset() { *this = KVCValue(); }

bool KVCValue::equals(const KVCValue& other) const {
    const TypeRow* row = find_row(type);
    // Both values need a type and the same one; two reset values, having no type, never count as
    // equal.
    return row && other.type && *other.type == *type && row->same(*this, other);
}

void* KVCValue::slot_for(const std::type_info& wanted) {
    const TypeRow* row = find_row(&wanted);
    // Only returns the member for the wanted type; it does not set type, which _read_current does
    // itself.
    return row ? row->slot(*this) : nullptr;
}

std::string KVCValue::to_string() const {
    const TypeRow* row = find_row(type);
    // Float text uses "%f", so 0.5 reads "0.500000"; bools read "1" or "0".
    return row ? row->text(*this) : "nil";
}

bool KVCValue::supported(const std::type_info& wanted) { return find_row(&wanted) != nullptr; }

void KVCValue::notify(KVCObserverCaller* caller, int id, const std::string& key, const KVCValue& before,
                      const KVCValue& after) {
    // The row comes from after's type alone; before is read through the same row's members.
    if (const TypeRow* row = find_row(after.type)) row->notify(caller, id, key.c_str(), before, after);
}

}  // namespace ae

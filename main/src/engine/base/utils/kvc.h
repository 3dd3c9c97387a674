// Key-value coding: an engine object's settings reachable by keys "group/name", each declared with
// one value type. Subclasses read and write the actual state through the set and get hooks;
// scripts can observe a key and are called back with the old and new values when it changes.
#pragma once

#include <map>
#include <string>
#include <typeinfo>

#include "engine/base/utils/kvc_value.h"

namespace ae {

class KVC {
public:
    KVC() = default;
    virtual ~KVC() = default;

    // `value` and `out` point to a value of the key's declared type.
    virtual void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                                 const void* value) = 0;
    virtual void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                                 void* out) = 0;
    // Each subclass declares its keys from its own constructor.
    virtual void declare_properties() = 0;

    void set_property_int(const std::string& key, int value);
    void set_property_bool(const std::string& key, bool value);
    void set_property_float(const std::string& key, float value);
    void set_property_string(const std::string& key, const std::string& value);
    void set_property_vec2(const std::string& key, const ARVec2& value);
    void set_property_vec3(const std::string& key, const ARVec3& value);
    void set_property_vec4(const std::string& key, const ARVec4& value);
    void set_property_mat44(const std::string& key, const ARMat44& value);
    void set_property_quat(const std::string& key, const ARQuat& value);

    // The zero value of the type whenever the read fails.
    int get_property_int(const std::string& key);
    bool get_property_bool(const std::string& key);
    float get_property_float(const std::string& key);
    std::string get_property_string(const std::string& key);
    ARVec2 get_property_vec2(const std::string& key);
    ARVec3 get_property_vec3(const std::string& key);
    ARVec4 get_property_vec4(const std::string& key);
    ARMat44 get_property_mat44(const std::string& key);
    ARQuat get_property_quat(const std::string& key);

    // Refused (logged) for an unknown key or a value of another type than the declared one. A
    // successful set checks the key's observer at once.
    void set_property_value(const std::string& key, const void* value, const std::type_info& type);
    bool get_property_value(const std::string& key, void* out, const std::type_info& type);

    // `callback_id` is a kept script function; the current value becomes the last-seen one.
    void add_observer_for_property(const std::string& key, int callback_id);
    void remove_observer_for_property(const std::string& key);
    // Calls the observers whose property changed since they last saw it; the owner runs this
    // once per frame.
    void check_observers();
    void check_property_observer(const std::string& key);

    // Every declared key with its current value, in key order.
    std::string description();

protected:
    // Declares (or re-declares) a key with its value type.
    void declare_property(const std::string& key, const std::type_info& type) { _registry[key] = &type; }

private:
    const std::type_info* _registered_type(const std::string& key);
    bool _checked_type(const std::string& key, const std::type_info& type);
    void _read_current(const std::string& key, KVCValue& value);

    std::map<std::string, const std::type_info*> _registry;
    std::map<std::string, int> _observers;
    std::map<std::string, KVCValue> _previous;
};

}  // namespace ae

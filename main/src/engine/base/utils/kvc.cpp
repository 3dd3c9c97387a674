/*
 * Checks every typed get and set against the key's declared type before handing it to the subclass
 * hooks, and keeps per key one observer callback id plus the value that observer last saw. A
 * successful set reads the value back through the get hook and compares it with that last-seen
 * value, so the observer hears what the object holds after the hook ran. The installed observer
 * caller makes the call; without one, changes are still recorded as seen.
 */
#include "engine/base/utils/kvc.h"

#include "engine/base/utils/kvc_observer_caller.h"
#include "engine/log/log.h"

namespace ae {

namespace {

template <typename T>
T read_property(KVC& object, const std::string& key, T zero) {
    // The zero value doubles as the out slot: a refused key or type leaves it untouched, and it is
    // returned as is.
    object.get_property_value(key, &zero, typeid(T));
    return zero;
}

}  // namespace

void KVC::set_property_int(const std::string& key, int value) { set_property_value(key, &value, typeid(int)); }
void KVC::set_property_bool(const std::string& key, bool value) { set_property_value(key, &value, typeid(bool)); }
void KVC::set_property_float(const std::string& key, float value) { set_property_value(key, &value, typeid(float)); }
void KVC::set_property_string(const std::string& key, const std::string& value) {
    set_property_value(key, &value, typeid(std::string));
}
void KVC::set_property_vec2(const std::string& key, const ARVec2& value) { set_property_value(key, &value, typeid(ARVec2)); }
void KVC::set_property_vec3(const std::string& key, const ARVec3& value) { set_property_value(key, &value, typeid(ARVec3)); }
void KVC::set_property_vec4(const std::string& key, const ARVec4& value) { set_property_value(key, &value, typeid(ARVec4)); }
void KVC::set_property_mat44(const std::string& key, const ARMat44& value) {
    set_property_value(key, &value, typeid(ARMat44));
}
void KVC::set_property_quat(const std::string& key, const ARQuat& value) { set_property_value(key, &value, typeid(ARQuat)); }

int KVC::get_property_int(const std::string& key) { return read_property(*this, key, 0); }
bool KVC::get_property_bool(const std::string& key) { return read_property(*this, key, false); }
float KVC::get_property_float(const std::string& key) { return read_property(*this, key, 0.0f); }
std::string KVC::get_property_string(const std::string& key) { return read_property(*this, key, std::string()); }
ARVec2 KVC::get_property_vec2(const std::string& key) { return read_property(*this, key, ARVec2()); }
ARVec3 KVC::get_property_vec3(const std::string& key) { return read_property(*this, key, ARVec3()); }
ARVec4 KVC::get_property_vec4(const std::string& key) { return read_property(*this, key, ARVec4()); }
ARMat44 KVC::get_property_mat44(const std::string& key) { return read_property(*this, key, ARMat44()); }
ARQuat KVC::get_property_quat(const std::string& key) { return read_property(*this, key, ARQuat()); }

const std::type_info* KVC::_registered_type(const std::string& key) {
    auto found = _registry.find(key);
    if (found != _registry.end()) return found->second;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "property type for key: '%s' is not registered\n", key.c_str());
    return nullptr;
}

bool KVC::_checked_type(const std::string& key, const std::type_info& type) {
    const std::type_info* registered = _registered_type(key);
    if (!registered) return false;
    // type_info equality is exact, so set_property_int on a key declared float is refused rather
    // than converted.
    if (*registered == type) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "set property for key: '%s', wrong type of value %s passed, expected %s\n",
           key.c_str(), type.name(), registered->name());
    return false;
}

namespace {

// Group and name are the texts before and after the first slash; both empty without one.
std::pair<std::string, std::string> split_key(const std::string& key) {
    size_t slash = key.find('/');
    if (slash == std::string::npos) return {};
    // Only the first slash splits: "scene/light/color" gives group "scene" and name "light/color".
    return {key.substr(0, slash), key.substr(slash + 1)};
}

}  // namespace

void KVC::set_property_value(const std::string& key, const void* value, const std::type_info& type) {
    if (!_checked_type(key, type)) return;
    auto [group, name] = split_key(key);
    // Group and name are passed even when empty, so a key without a slash still reaches the hook,
    // whole in key.
    on_set_property(key, group, name, value);
    // The observer is checked only after the hook has run, so it compares the value read back, not
    // the one passed in.
    check_property_observer(key);
}

bool KVC::get_property_value(const std::string& key, void* out, const std::type_info& type) {
    if (!_checked_type(key, type)) return false;
    auto [group, name] = split_key(key);
    on_get_property(key, group, name, out);
    return true;
}

void KVC::_read_current(const std::string& key, KVCValue& value) {
    value.reset();
    // at() needs the key declared; every caller here passes a key already found in the registry.
    const std::type_info* type = _registry.at(key);
    value.type = type;
    // A declared type without a KVCValue slot leaves the value reset but typed, which reads as
    // "nil".
    if (void* slot = value.slot_for(*type)) get_property_value(key, slot, *type);
}

void KVC::add_observer_for_property(const std::string& key, int callback_id) {
    if (!_registered_type(key)) return;
    // One observer per key: adding again replaces the callback id.
    _observers[key] = callback_id;
    // Reading the current value now keeps the first check from reporting a change the observer
    // never missed.
    _read_current(key, _previous[key]);
}

void KVC::remove_observer_for_property(const std::string& key) {
    if (!_registered_type(key)) return;
    // The entry stays with -1 instead of being erased, and its last-seen value is kept until an
    // observer is added again.
    _observers[key] = -1;
}

void KVC::check_property_observer(const std::string& key) {
    auto observer = _observers.find(key);
    if (observer == _observers.end() || observer->second == -1) return;
    int callback_id = observer->second;
    KVCValue current;
    _read_current(key, current);
    KVCValue& previous = _previous[key];
    if (current.equals(previous)) return;
    // Stored before the call, so a callback that sets the key again is measured against the value
    // it has already been told about.
    KVCValue before = previous;
    previous = current;
    // The last-seen value is already updated, so with no caller installed the change is dropped,
    // not postponed.
    if (KVCObserverCaller* caller = kvc_observer_caller()) KVCValue::notify(caller, callback_id, key, before, current);
}

void KVC::check_observers() {
    // Walk by key, not by iterator: a callback may add observers, and those whose keys sort later
    // are still reached in this pass.
    for (auto it = _observers.begin(); it != _observers.end();) {
        std::string key = it->first;
        check_property_observer(key);
        it = _observers.upper_bound(key);
    }
}

std::string KVC::description() {
    std::string text = "\n{ \n";
    for (const auto& entry : _registry) {
        KVCValue value;
        _read_current(entry.first, value);
        // Output looks like "\n{ \n    a/b = 1\n\n}", one indented line per declared key.
        text += "    " + entry.first + " = " + value.to_string() + "\n";
    }
    return text + "\n}";
}

}  // namespace ae

/*
 * Stores per-entity touch values behind string keys. Keys are matched by their FNV-1a hash,
 * computed at compile time for the constants. InteractionInfo declares typed properties to its KVC
 * base, and its get and set callbacks copy between those properties and plain fields.
 * EntityInteractionInfo maps entity names to records and turns raw float pointers into typed
 * property calls.
 */
#include "engine/system/world/entity_interaction_info.h"

#include "engine/base/utils/fnv_hash.h"

namespace ae {

namespace {

// Each constant is a case label below; if two keys ever hashed to the same value, the switch would
// fail to compile as a duplicate case.
constexpr uint64_t k_world_rotate_axis = fnv1a_64("world_rotate_axis");
constexpr uint64_t k_world_rotate_limit_range = fnv1a_64("world_rotate_limit_range");
constexpr uint64_t k_touch_zone_radius = fnv1a_64("touch_zone_radius");
constexpr uint64_t k_min_scale = fnv1a_64("min_scale");
constexpr uint64_t k_max_scale = fnv1a_64("max_scale");

}  // namespace

void InteractionInfo::declare_properties() {
    declare_property("world_rotate_axis", typeid(ARVec3));
    declare_property("world_rotate_limit_range", typeid(ARVec2));
    declare_property("touch_zone_radius", typeid(float));
    declare_property("min_scale", typeid(float));
    declare_property("max_scale", typeid(float));
    // The three handler keys are declared, but no case in on_set_property or on_get_property reads
    // or writes them.
    declare_property("handler/click", typeid(int));
    declare_property("handler/longpress", typeid(int));
    declare_property("handler/button_state_change", typeid(int));
}

void InteractionInfo::on_set_property(const std::string& key, const std::string& group, const std::string&,
                                      const void* value) {
    // Any key passed with a group is ignored in both directions.
    if (!group.empty()) return;
    switch (fnv1a_64(key)) {
        // `value` must point to the key's declared type; the cast is not checked.
        case k_world_rotate_axis: _world_rotate_axis = *static_cast<const ARVec3*>(value); break;
        case k_world_rotate_limit_range: _world_rotate_limit_range = *static_cast<const ARVec2*>(value); break;
        case k_touch_zone_radius: _touch_zone_radius = *static_cast<const float*>(value); break;
        case k_min_scale: _min_scale = *static_cast<const float*>(value); break;
        case k_max_scale: _max_scale = *static_cast<const float*>(value); break;
        default: break;
    }
}

void InteractionInfo::on_get_property(const std::string& key, const std::string& group, const std::string&,
                                      void* out) {
    if (!group.empty()) return;
    switch (fnv1a_64(key)) {
        case k_world_rotate_axis: *static_cast<ARVec3*>(out) = _world_rotate_axis; break;
        case k_world_rotate_limit_range: *static_cast<ARVec2*>(out) = _world_rotate_limit_range; break;
        case k_touch_zone_radius: *static_cast<float*>(out) = _touch_zone_radius; break;
        case k_min_scale: *static_cast<float*>(out) = _min_scale; break;
        case k_max_scale: *static_cast<float*>(out) = _max_scale; break;
        default: break;
    }
}

void EntityInteractionInfo::set_value(const std::string& entity_name, const std::string& key, const void* value) {
    if (entity_name.empty() || key.empty() || !value) return;
    // operator[] makes a zeroed record on the first call for a name, even when the key then
    // matches no case.
    InteractionInfo& record = _records[entity_name];
    const auto* floats = static_cast<const float*>(value);
    switch (fnv1a_64(key)) {
        // Reads three floats from `value`; the two-value key reads two and the scalar keys read
        // one.
        case k_world_rotate_axis: record.set_property_vec3(key, ARVec3(floats[0], floats[1], floats[2])); break;
        case k_world_rotate_limit_range: record.set_property_vec2(key, ARVec2(floats[0], floats[1])); break;
        case k_touch_zone_radius:
        case k_min_scale:
        case k_max_scale: record.set_property_float(key, floats[0]); break;
        default: break;
    }
}

void EntityInteractionInfo::get_value(const std::string& entity_name, const std::string& key, void* out) {
    if (entity_name.empty() || key.empty() || !out) return;
    // Uses find, so reading never creates a record, and an unknown name leaves `out` untouched.
    auto found = _records.find(entity_name);
    if (found == _records.end()) return;
    InteractionInfo& record = found->second;
    auto* floats = static_cast<float*>(out);
    switch (fnv1a_64(key)) {
        case k_world_rotate_axis: {
            const ARVec3 v = record.get_property_vec3(key);
            floats[0] = v.x;
            floats[1] = v.y;
            floats[2] = v.z;
            break;
        }
        case k_world_rotate_limit_range: {
            const ARVec2 v = record.get_property_vec2(key);
            floats[0] = v.x;
            floats[1] = v.y;
            break;
        }
        case k_touch_zone_radius:
        case k_min_scale:
        // All three scalar keys write only floats[0].
        case k_max_scale: floats[0] = record.get_property_float(key); break;
        default: break;
    }
}

}  // namespace ae

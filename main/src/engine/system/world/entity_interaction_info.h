// Touch-interaction values of entities that are not part of their records: the touch-zone radius,
// the pinch-scale bounds and the gesture rotation axis and range. They live in a process-wide
// registry keyed by entity name, so entities of equal names share them and a renamed entity
// keeps reading its old name's values until they are set again.
#pragma once

#include <map>
#include <string>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/utils/kvc.h"
#include "engine/base/utils/singleton.h"

namespace ae {

// One entity's values, reachable by key: "world_rotate_axis" (3 floats), "world_rotate_limit_range"
// (2 floats), "touch_zone_radius", "min_scale", "max_scale" (1 float each); all 0 until set. Values
// are stored as given: no range or order is enforced between them.
class InteractionInfo : public KVC {
public:
    InteractionInfo() { declare_properties(); }
    InteractionInfo(const InteractionInfo&) = default;
    InteractionInfo& operator=(const InteractionInfo&) = default;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

private:
    ARVec3 _world_rotate_axis;
    ARVec2 _world_rotate_limit_range;
    float _touch_zone_radius = 0.0f;
    float _min_scale = 0.0f;
    float _max_scale = 0.0f;
};

class EntityInteractionInfo : public Singleton<EntityInteractionInfo> {
public:
    // `value` and `out` point to as many floats as the key holds. Empty names or keys do nothing;
    // the first set for a name makes its record. An unknown key stores or writes nothing.
    void set_value(const std::string& entity_name, const std::string& key, const void* value);
    // Leaves `out` untouched for a name without a record.
    void get_value(const std::string& entity_name, const std::string& key, void* out);
    void clear() { _records.clear(); }

private:
    friend class Singleton<EntityInteractionInfo>;
    EntityInteractionInfo() = default;

    std::map<std::string, InteractionInfo> _records;
};

}  // namespace ae

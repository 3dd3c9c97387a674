// The node's physics: its entity's physics component, made on first use, and the component's
// switches as the node's "physics" keys.
#include <memory>

#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/physics/physics_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

PhysicsComponent* physics_of(Entity* entity) {
    return entity ? static_cast<PhysicsComponent*>(entity->find_component(COMPONENT_PHYSICS)) : nullptr;
}

// Switches on the 64-bit FNV-1a hash of the name, compared against the three names' hashes used as
// case labels. Any other name gives null. The set and get below then change nothing.
bool* physics_switch(PhysicsComponent& component, const std::string& name) {
    switch (fnv1a_64(name)) {
        case fnv1a_64("enabled"): return &component.enabled;
        case fnv1a_64("sync_physics_position"): return &component.sync_physics_position;
        case fnv1a_64("sync_physics_rotation"): return &component.sync_physics_rotation;
        default: return nullptr;
    }
}

}  // namespace

void ARNode::create_physics_body(const std::string& physics_type, const std::string& shape_type, float mass,
                                 float restitution, float friction, float shape_scale) {
    // Packs the arguments into a settings map with auto fit on and callback id -1, then uses the
    // map overload.
    if (!get_entity()) return;
    MapData settings;
    settings.put_float("mass", mass);
    settings.put_float("friction", friction);
    settings.put_float("restitution", restitution);
    settings.put_string("physics_type", physics_type);
    settings.put_string("shape_type", shape_type);
    settings.put_int("enable_auto_fit", 1);
    settings.put_float("shape_scale", shape_scale);
    create_physics_body(&settings, -1);
}

void ARNode::create_physics_body(const MapData* settings, int callback_id) {
    Entity* entity = get_entity();
    if (!entity) return;
    if (!settings) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create_physics_body of %s needs a settings table\n",
               entity->get_name().c_str());
        return;
    }
    PhysicsComponent* component = physics_of(entity);
    // The component is added only when missing, so a repeated call reconfigures the existing
    // component.
    if (!component) component = static_cast<PhysicsComponent*>(entity->add_component(COMPONENT_PHYSICS));
    if (!component) return;
    // The entity's transform is updated first. Then the settings are applied. Then one zero-time
    // update of the component runs.
    entity->update_transform(0.0f);
    component->configure(*settings, callback_id);
    component->update(0.0f);
}

ARPhysicsBody* ARNode::get_physics_body() const {
    PhysicsComponent* component = physics_of(get_entity());
    // Null when there is no entity, no physics component, or the component has no body.
    return component ? component->get_body() : nullptr;
}

void ARNode::set_physics_property(const std::string& name, bool value) {
    PhysicsComponent* component = physics_of(get_entity());
    if (bool* flag = component ? physics_switch(*component, name) : nullptr) *flag = value;
}

void ARNode::get_physics_property(const std::string& name, bool* out) const {
    PhysicsComponent* component = physics_of(get_entity());
    bool* flag = component ? physics_switch(*component, name) : nullptr;
    // out keeps its prior value when there is no component, the name is unknown, or out is null.
    if (flag && out) *out = *flag;
}

}  // namespace ae

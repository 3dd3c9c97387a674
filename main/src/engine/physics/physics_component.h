// Component kind 11: gives an entity a physics body. It reads the body's settings from a script's
// table, sizes the shape from them or from the entity's mesh bounds, and moves the body through its
// life: shape built, Bullet object made, added to the physics world of the current scene, taken
// out while the entity is hidden or the component disabled. The world calls its two syncs around
// every step: entity to body before, body to entity after. Nothing of it is saved with the world.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/physics/physics_types.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class ARPhysicsBody;
class ARPhysicsWorld;
class ARSoftBodyRenderHandler;
class EntityPhysicsDataConverter;
class GltfModelSource;
class MapData;

class PhysicsComponent : public Component<cproto::PhysicsComponentData> {
public:
    PhysicsComponent(Entity* entity, ComponentTraitsBase* traits);
    ~PhysicsComponent() override;

    // Makes the body, the converter and the name tables.
    void on_create() override;
    // The entity is being destroyed: out of the world's list, body, handler and converter deleted.
    void release() override;
    // The entity leaves its scene: out of the world's list, body out of its world, and the world
    // forgotten, so that deleting the entity later, on any thread, touches no world.
    void on_removed() override;
    void update(float rate) override;

    // Reads the settings and builds the shape; refused once the body has one. `callback_id` is a
    // kept script function called with the entry count each time the body enters a world. A size,
    // scale, mass or offset that is not finite, or a negative size or scale, refuses the whole
    // configuration with a line naming the key: the body stays at NONE and may be configured again.
    void configure(const MapData& settings, int callback_id);
    void sync_before_step();
    void sync_after_step();

    // The entity shows (or may simulate while hidden).
    bool is_active() const;
    bool is_simulating() const;

    ARPhysicsBody* get_body() const { return _body.get(); }
    ARSoftBodyRenderHandler* get_render_handler() const { return _render_handler.get(); }
    // The glTF model of the subtree: depth first, self before children, the last one found.
    GltfModelSource* find_gltf_render_component() const;
    int get_added_count() const { return _added_count; }
    bool enabled = true;
    bool sync_physics_position = true;
    bool sync_physics_rotation = true;

private:
    void _setup_primitive_shape(const MapData& settings);
    void _apply_center_offset(bool auto_fit, const MapData& settings);
    void _setup_convex_hull(const MapData& settings);
    void _setup_mesh();
    void _setup_skeleton(const MapData& settings);
    bool _accept_settings(const MapData& settings) const;
    void _make_render_handler();
    void _prepare_body();
    void _enter_world(const std::shared_ptr<ARPhysicsWorld>& world);
    void _leave_world();
    void _write_back_pose();

    int _added_callback_id = -1;
    int _added_count = 0;
    bool _exist_when_invisible = false;
    bool _enable_auto_fit = true;
    // Set once a non-finite pose was logged, so a body that left the range logs once.
    bool _pose_refused = false;
    std::unique_ptr<ARPhysicsBody> _body;
    std::unique_ptr<ARSoftBodyRenderHandler> _render_handler;
    std::unique_ptr<EntityPhysicsDataConverter> _data_converter;
    // The world the body was added to: the one that must let go of this component.
    std::weak_ptr<ARPhysicsWorld> _world;
    std::map<std::string, ShapeKind> _shape_kinds;
    std::map<std::string, PhysicsType> _physics_types;
};

}  // namespace ae

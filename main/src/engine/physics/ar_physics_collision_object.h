// The Bullet object of one physics body on top of its shape: a rigid body for the rigid types, a
// soft body for DYNAMIC_SOFT, the world it was added to and the listener that gets its contacts.
#pragma once

#include <memory>

#include "engine/physics/ar_physics_collision_shape.h"

class btCollisionObject;
class btRigidBody;
class btSoftBody;

namespace ae {

class ARCollisionListenerForLua;
class ARPhysicsWorld;

class ARPhysicsCollisionObject : public ARPhysicsCollisionShape {
public:
    ARPhysicsCollisionObject();
    ~ARPhysicsCollisionObject() override;

    // Frees the Bullet objects and the listener; the shape stays.
    void release() override;

    PhysicsType get_physics_type() const { return _physics_type; }
    void set_physics_type(PhysicsType type) { _physics_type = type; }
    bool is_dynamic() const { return _physics_type == DYNAMIC; }
    bool is_kinematic() const { return _physics_type == KINEMATIC; }
    bool is_static() const { return _physics_type == STATIC; }
    bool is_soft() const { return _physics_type == DYNAMIC_SOFT; }
    bool is_rigid() const { return _physics_type < DYNAMIC_SOFT; }

    btRigidBody* get_rigid_body() const { return _rigid_body; }
    void set_rigid_body(btRigidBody* body) { _rigid_body = body; }
    btSoftBody* get_soft_body() const { return _soft_body; }
    void set_soft_body(btSoftBody* body) { _soft_body = body; }
    // The object of the current type, or null.
    btCollisionObject* get_bt_object() const;

    // Takes ownership; the previous listener is deleted.
    void set_collision_listener(ARCollisionListenerForLua* listener);
    ARCollisionListenerForLua* get_collision_listener() const { return _collision_listener.get(); }

    void set_world(const std::shared_ptr<ARPhysicsWorld>& world) { _world = world; }
    std::shared_ptr<ARPhysicsWorld> get_world() const { return _world.lock(); }

    // Frees the Bullet objects with their names and motion state. A world that still knows them
    // first lets go of them and deletes the constraints that hold them, so no later step reads a
    // freed body.
    void destroy_bt_objects();
    // Frees the Bullet objects but keeps the shape, so the body can be made again.
    void destroy_for_rebuild();
    // After a step: the world's contact test of this object, when a listener wants reports.
    void report_contacts();

private:
    btRigidBody* _rigid_body = nullptr;
    btSoftBody* _soft_body = nullptr;
    std::weak_ptr<ARPhysicsWorld> _world;
    PhysicsType _physics_type = DYNAMIC;
    std::unique_ptr<ARCollisionListenerForLua> _collision_listener;
};

}  // namespace ae

/*
 * Owns and tears down the Bullet rigid or soft body built on top of the inherited shape, and
 * passes contact reports to a script listener. destroy_bt_objects is the one path that frees the
 * bodies. release and the destructor also drop the listener, while destroy_for_rebuild keeps the
 * shape and returns the state to SHAPE_READY. The world is held weakly, so each use locks it and
 * skips the world calls when it is gone.
 */
#include "engine/physics/ar_physics_collision_object.h"

#include <string>

#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/ar_collision_callback.h"
#include "engine/physics/ar_physics_world.h"

namespace ae {

ARPhysicsCollisionObject::ARPhysicsCollisionObject() = default;

ARPhysicsCollisionObject::~ARPhysicsCollisionObject() {
    // The bodies go while the shape base is still whole; the base destructor frees the shape after
    // this body runs.
    destroy_bt_objects();
    _collision_listener.reset();
    _world.reset();
}

btCollisionObject* ARPhysicsCollisionObject::get_bt_object() const {
    // Both pointers may be set at once; the physics type decides which one is returned, so a body
    // that does not match the current type counts as missing.
    if (_rigid_body && is_rigid()) return _rigid_body;
    if (_soft_body && is_soft()) return _soft_body;
    return nullptr;
}

void ARPhysicsCollisionObject::set_collision_listener(ARCollisionListenerForLua* listener) {
    _collision_listener.reset(listener);
}

void ARPhysicsCollisionObject::destroy_bt_objects() {
    std::shared_ptr<ARPhysicsWorld> world = _world.lock();
    if (_rigid_body) {
        if (world) world->forget_bt_object(_rigid_body);
        // The user pointer holds a heap string owned by this object, so it is freed together with
        // its body.
        delete static_cast<std::string*>(_rigid_body->getUserPointer());
        delete _rigid_body->getMotionState();
        delete _rigid_body;
        _rigid_body = nullptr;
    }
    if (_soft_body) {
        if (world) world->forget_bt_object(_soft_body);
        delete static_cast<std::string*>(_soft_body->getUserPointer());
        delete _soft_body;
        _soft_body = nullptr;
    }
}

void ARPhysicsCollisionObject::release() {
    destroy_bt_objects();
    _collision_listener.reset();
}

void ARPhysicsCollisionObject::destroy_for_rebuild() {
    destroy_bt_objects();
    set_state(SHAPE_READY);
}

void ARPhysicsCollisionObject::report_contacts() {
    if (!_collision_listener || !_collision_listener->is_active()) return;
    std::shared_ptr<ARPhysicsWorld> world = _world.lock();
    btCollisionObject* object = get_bt_object();
    if (world && object) world->contact_test(object, *_collision_listener);
}

}  // namespace ae

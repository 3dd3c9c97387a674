/*
 * Implements the rigid-body side of ARPhysicsBody. Script properties arrive through one static key
 * table, and each entry either stores a vector member or runs its own set and get lambdas.
 * create_bt_body turns a SHAPE_READY body into a Bullet rigid body posed from the stored position
 * and rotation. Changes made while the body is outside the world raise Pending flags, and
 * apply_pending_dynamics hands them to Bullet on the first pre-step in the world. release and
 * reset_after_world_exit free the Bullet objects but keep the shape, so the body can be built
 * again.
 */
#include "engine/physics/ar_physics_body.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <btBulletDynamicsCommon.h>

#include "engine/base/math/ar_mat44.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/physics/ar_collision_callback.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/engine_logger.h"
#include "engine/physics/physics_lifetime.h"
#include "engine/physics/physics_values.h"

namespace ae {

namespace {

btVector3 to_bt(const ARVec3& v) { return btVector3(v.x, v.y, v.z); }
ARVec3 to_ar(const btVector3& v) { return ARVec3(v.x(), v.y(), v.z()); }

// A quaternion without length (the body's rotation before anything set it) has no rotation to
// give: it stands for none rather than dividing by its zero length.
btQuaternion to_bt_rotation(const ARQuat& q) {
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated comparison also catches a NaN sum, because every comparison with NaN is false.
    // isfinite catches an infinite sum from huge components.
    if (!(length2 > 1e-12f) || !std::isfinite(length2)) return btQuaternion::getIdentity();
    return btQuaternion(q.x, q.y, q.z, q.w);
}

}  // namespace

// A vector key is stored in `member` and, when given, handed on by `apply`; it reads Bullet's value
// through `live` while a rigid body exists. Other keys bring their own set and get.
struct ARPhysicsBody::KeyEntry {
    const char* key;
    // fnv1a_64 of key, worked out once when the table is built. _find_key matches on this value
    // alone.
    uint64_t hash;
    // Handed to declare_property, and it fixes how the void pointer of a set or get is cast.
    const std::type_info& type;
    // Set only for vector keys, and null for own keys.
    ARVec3 ARPhysicsBody::*member;
    void (ARPhysicsBody::*apply)();
    // Null where Bullet has no getter to read (force, impulse, torque), so reads return the stored
    // member.
    const btVector3& (btRigidBody::*live)() const;
    // set and get are null exactly for vector keys; the property handlers take the member path
    // when they are null.
    void (*set)(ARPhysicsBody& body, const void* value);
    void (*get)(ARPhysicsBody& body, void* out);
};

// A function-local static, built on first call. declare_properties and every lookup walk this same
// 14-entry vector, so keys must stay distinct in name and in hash.
const std::vector<ARPhysicsBody::KeyEntry>& ARPhysicsBody::_keys() {
    using B = ARPhysicsBody;
    using R = btRigidBody;
    // Vector keys: the type is always ARVec3 and no own set or get is given.
    auto vector_key = [](const char* key, ARVec3 B::*member, void (B::*apply)(), const btVector3& (R::*live)() const) {
        return KeyEntry{key, fnv1a_64(key), typeid(ARVec3), member, apply, live, nullptr, nullptr};
    };
    // Own keys: member, apply and live stay null, so the handlers call set and get.
    auto own_key = [](const char* key, const std::type_info& type, void (*set)(B&, const void*),
                      void (*get)(B&, void*)) {
        return KeyEntry{key, fnv1a_64(key), type, nullptr, nullptr, nullptr, set, get};
    };
    static const std::vector<KeyEntry> keys = {
        vector_key("force", &B::_force, nullptr, nullptr),
        vector_key("impluse", &B::_impulse, &B::apply_impulse, nullptr),
        vector_key("torque", &B::_torque, nullptr, nullptr),
        vector_key("torque_impluse", &B::_torque_impulse, &B::apply_torque_impulse, nullptr),
        vector_key("linear_velocity", &B::_linear_velocity, &B::set_linear_velocity, &R::getLinearVelocity),
        vector_key("angular_velocity", &B::_angular_velocity, &B::set_angular_velocity, &R::getAngularVelocity),
        vector_key("linear_factor", &B::_linear_factor, &B::set_linear_factor, &R::getLinearFactor),
        vector_key("angular_factor", &B::_angular_factor, &B::set_angular_factor, &R::getAngularFactor),
        vector_key("gravity", &B::_gravity, &B::set_gravity, &R::getGravity),
        own_key(
            "world_transform", typeid(ARMat44), [](B&, const void*) {},
            [](B& b, void* out) {
                // With no rigid body or no motion state the result stays an all-zero matrix, not
                // the identity.
                btRigidBody* body = b.get_rigid_body();
                glm::mat4 pose(0.0f);
                if (body && body->getMotionState()) {
                    // Translation times rotation, so the pose turns first and then moves to the
                    // motion-state position; no scale is included.
                    pose = glm::translate(glm::mat4(1.0f), b.get_motion_position()) *
                           glm::mat4_cast(b.get_motion_rotation());
                }
                *static_cast<ARMat44*>(out) = ARMat44(pose);
            }),
        own_key(
            "linear_sleeping_threshold", typeid(float),
            [](B& b, const void* v) {
                // The member is passed by reference, so one helper serves both thresholds.
                b._store_threshold(v, b._linear_sleeping_threshold, "linear_sleeping_threshold");
            },
            [](B& b, void* out) { *static_cast<float*>(out) = b._linear_sleeping_threshold; }),
        own_key(
            "angular_sleeping_threshold", typeid(float),
            [](B& b, const void* v) {
                b._store_threshold(v, b._angular_sleeping_threshold, "angular_sleeping_threshold");
            },
            [](B& b, void* out) { *static_cast<float*>(out) = b._angular_sleeping_threshold; }),
        // Before a rigid body exists these read the pose the body will be made with.
        own_key(
            "bt_world_position", typeid(ARVec3), [](B&, const void*) {},
            [](B& b, void* out) {
                *static_cast<ARVec3*>(out) = b.get_rigid_body() ? ARVec3(b.get_motion_position()) : b._position;
            }),
        own_key(
            "bt_world_rotation_quat", typeid(ARQuat), [](B&, const void*) {},
            [](B& b, void* out) {
                *static_cast<ARQuat*>(out) = b.get_rigid_body() ? ARQuat(b.get_motion_rotation()) : b._rotation;
            }),
    };
    return keys;
}

void ARPhysicsBody::_store_threshold(const void* value, float& threshold, const char* key) {
    // The key was declared with typeid(float), so value points at a float.
    const float v = *static_cast<const float*>(value);
    if (!accept_finite(v, key)) return;
    threshold = v;
    // Sends both thresholds together: at once in the world, otherwise as one pending flag.
    set_sleeping_thresholds();
}

const ARPhysicsBody::KeyEntry* ARPhysicsBody::_find_key(const std::string& key) {
    // Hashes the request the same way as the table and returns the first entry with an equal hash.
    // Names are not compared.
    const uint64_t hash = fnv1a_64(key);
    for (const KeyEntry& entry : _keys()) {
        if (entry.hash == hash) return &entry;
    }
    // Unknown keys give null, and both property handlers then do nothing.
    return nullptr;
}

ARPhysicsBody::ARPhysicsBody() {
    // The qualified name binds the call to this class's version without virtual dispatch.
    ARPhysicsBody::declare_properties();
    // Called with true here and with false in the destructor for the same pointer.
    note_physics_lifetime(this, PhysicsObjectKind::Body, true);
}

ARPhysicsBody::~ARPhysicsBody() {
    note_physics_lifetime(this, PhysicsObjectKind::Body, false);
    // The qualified call runs this class's release: it leaves the world, frees the Bullet objects
    // and clears the pins.
    ARPhysicsBody::release();
}

void ARPhysicsBody::declare_properties() {
    // The 14 table keys come first. Then come the soft keys in two groups: 18 float and 7 int body
    // attributes, a float node mass and 4 vector node attributes. The float or int split must
    // match the casts in set_softbody_attribute.
    for (const KeyEntry& entry : _keys()) declare_property(entry.key, entry.type);
    for (const char* key : {"kVCF", "kDP", "kDG", "kLF", "kPR", "kVC", "kDF", "kMT", "kCHR", "kKHR", "kSHR", "kAHR",
                            "kSRHR_CL", "kSKHR_CL", "kSSHR_CL", "kSR_SPLT_CL", "kSK_SPLT_CL", "kSS_SPLT_CL"}) {
        declare_property(std::string("softbody_attribute/") + key, typeid(float));
    }
    for (const char* key : {"viterations", "piterations", "diterations", "citerations", "collisions", "pose",
                            "current_node_index"}) {
        declare_property(std::string("softbody_attribute/") + key, typeid(int));
    }
    declare_property("softnode_attribute/mass", typeid(float));
    for (const char* key : {"velocity", "delta_velocity", "force", "delta_force"}) {
        declare_property(std::string("softnode_attribute/") + key, typeid(ARVec3));
    }
}

void ARPhysicsBody::on_set_property(const std::string& key, const std::string& group, const std::string& name,
                                    const void* value) {
    // The group is checked before the table, so soft keys go to the soft handlers by their name
    // part and never reach _find_key.
    if (group == "softbody_attribute") {
        set_softbody_attribute(name, value);
        return;
    }
    if (group == "softnode_attribute") {
        set_softnode_attribute(name, value);
        return;
    }
    const KeyEntry* entry = _find_key(key);
    if (!entry) return;
    // An own key's set does all the work, including checking the value.
    if (entry->set) {
        entry->set(*this, value);
        return;
    }
    const ARVec3& v = *static_cast<const ARVec3*>(value);
    // A vector that is not finite is refused and the stored one kept, so neither the member nor
    // Bullet sees NaN.
    if (!accept_finite(v, entry->key)) return;
    // Stored before apply, because apply reads the member. force and torque have no apply: they
    // reach Bullet only in apply_pending_dynamics, each pre-step.
    this->*entry->member = v;
    if (entry->apply) (this->*entry->apply)();
}

// Group and name are ignored. Soft keys are not in the table, so reading them leaves out
// untouched.
void ARPhysicsBody::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    const KeyEntry* entry = _find_key(key);
    if (!entry) return;
    if (entry->get) {
        entry->get(*this, out);
        return;
    }
    // With a rigid body and a live getter, Bullet's current value wins. For example,
    // linear_velocity reads what the solver left after the last step, while force always reads the
    // stored member.
    btRigidBody* body = get_rigid_body();
    *static_cast<ARVec3*>(out) = body && entry->live ? to_ar((body->*entry->live)()) : this->*entry->member;
}

void ARPhysicsBody::release() {
    // Leaves the world while the Bullet objects still exist; the base release then frees them.
    if (std::shared_ptr<ARPhysicsWorld> world = get_world()) world->remove_body(this);
    ARPhysicsCollisionObject::release();
    // The pinned flags index nodes of the soft body just freed, so they are cleared with it.
    _pins.pinned.clear();
    // The shape is kept, so what stays is a body ready to be made again; a state that still
    // claimed a Bullet object would hand the world a null one.
    if (get_state() > SHAPE_READY) set_state(get_bt_shape() ? SHAPE_READY : NONE);
}

void ARPhysicsBody::set_scale(const ARVec3& scale) {
    // Kept so that create_bt_body can apply it to the shape again when it builds the body.
    _scale = scale;
    set_local_scaling(scale.x, scale.y, scale.z);
}

// Rescales the shape without storing the scale, so the next create_bt_body puts _scale back on it.
void ARPhysicsBody::set_shape_scale(const ARVec3& scale) { set_local_scaling(scale.x, scale.y, scale.z); }

void ARPhysicsBody::fit_center_offset(const glm::mat4& entity_world) {
    // Example: an entity translated by (1,0,0), with no rotation or scale, and a position of
    // (1,2,0) give an offset of (0,2,0).
    const glm::vec4 local = glm::inverse(entity_world) * glm::vec4(_position.to_glm(), 1.0f);
    _center_offset = ARVec3(local.x, local.y, local.z);
}

void ARPhysicsBody::set_mass(float mass) {
    if (!accept_finite(mass, "mass")) return;
    // Example: -3 becomes 1. The kinematic or static check below uses the type at the time of the
    // call.
    _mass = mass <= 0.0f ? 1.0f : mass;
    // Mass 0 is what makes Bullet treat the body as static or kinematic. A kinematic body given
    // mass 5 ends with 0.
    if (is_kinematic() || is_static()) _mass = 0.0f;
}

void ARPhysicsBody::set_friction(float friction) {
    // Negative values clamp to 0; for example, -0.5 becomes 0.
    if (accept_finite(friction, "friction")) _friction = std::max(friction, 0.0f);
}

void ARPhysicsBody::set_restitution(float restitution) {
    if (accept_finite(restitution, "restitution")) _restitution = std::max(restitution, 0.0f);
}

void ARPhysicsBody::create_bt_body(btSoftBodyWorldInfo* world_info) {
    // Any other state logs and leaves the body untouched, so a second call after BODY_CREATED does
    // nothing.
    if (get_state() != SHAPE_READY) {
        AE_ENGINE_LOGGER("[physics] create bt body failed\n");
        return;
    }
    // Soft bodies are built from the world info instead and may fall back to NONE.
    if (!is_rigid()) {
        _create_soft_body(world_info);
        return;
    }
    btCollisionShape* shape = get_bt_shape();
    // The scale is put on the shape before inertia is worked out, so the inertia fits the scaled
    // shape.
    set_local_scaling(_scale.x, _scale.y, _scale.z);
    btVector3 inertia(0, 0, 0);
    // Inertia stays zero for bodies that are not dynamic, as Bullet expects for mass 0.
    if (is_dynamic()) shape->calculateLocalInertia(_mass, inertia);
    const btTransform start(to_bt_rotation(_rotation), to_bt(_position));
    auto* motion = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(_mass, motion, shape, inertia);
    // Damping and rolling and spinning friction are all zero; only friction and restitution come
    // from the body's settings.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_friction = _friction;
    info.m_rollingFriction = 0;
    info.m_spinningFriction = 0;
    info.m_restitution = _restitution;
    info.m_linearSleepingThreshold = 0.8f;
    info.m_angularSleepingThreshold = 1.0f;
    info.m_additionalDamping = false;
    info.m_additionalDampingFactor = 0.005f;
    info.m_additionalLinearDampingThresholdSqr = 0.01f;
    info.m_additionalAngularDampingThresholdSqr = 0.01f;
    info.m_additionalAngularDampingFactor = 0.01f;
    auto* body = new btRigidBody(info);
    // Dynamic bodies never deactivate, so the sleeping thresholds do not put them to sleep.
    if (is_dynamic()) body->setActivationState(DISABLE_DEACTIVATION);
    if (is_kinematic()) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Kept active so the world goes on reading the kinematic pose from the motion state.
        body->setActivationState(ACTIVE_TAG);
    }
    // A heap copy of the name; bullet_object_name reads it back for collision reports.
    body->setUserPointer(new std::string(_name));
    set_rigid_body(body);
    set_state(BODY_CREATED);
}

void ARPhysicsBody::apply_pending_dynamics() {
    btRigidBody* body = get_rigid_body();
    if (!body) return;
    // Wakes the body first so the values set below take effect in this step.
    if (body->getActivationState() != ACTIVE_TAG) body->setActivationState(ACTIVE_TAG);
    if (_pending.gravity) {
        body->setGravity(to_bt(_gravity));
        _pending.gravity = false;
    }
    if (_pending.linear_velocity) {
        body->setLinearVelocity(to_bt(_linear_velocity));
        _pending.linear_velocity = false;
    }
    if (_pending.angular_velocity) {
        body->setAngularVelocity(to_bt(_angular_velocity));
        _pending.angular_velocity = false;
    }
    if (_pending.sleeping_thresholds) {
        body->setSleepingThresholds(_linear_sleeping_threshold, _angular_sleeping_threshold);
        _pending.sleeping_thresholds = false;
    }
    // The factors are not flagged: they are sent on every pre-step from the stored values.
    body->setLinearFactor(to_bt(_linear_factor));
    body->setAngularFactor(to_bt(_angular_factor));
    if (_pending.impulse) {
        body->applyCentralImpulse(to_bt(_impulse));
        _pending.impulse = false;
    }
    if (_pending.torque_impulse) {
        body->applyTorqueImpulse(to_bt(_torque_impulse));
        _pending.torque_impulse = false;
    }
    // force and torque are sent every pre-step, so a stored force keeps acting each step until it
    // is changed.
    apply_force();
    apply_torque();
}

void ARPhysicsBody::set_kinematic_transform(const glm::mat4& entity_world) {
    btRigidBody* body = get_rigid_body();
    if (!body || !body->getMotionState()) return;
    glm::quat rotation;
    // A matrix without a rotation to read (scaled to zero, or not finite) leaves the body where
    // it was rather than handing Bullet a NaN.
    if (!rotation_of(entity_world, rotation)) return;
    // Mesh bodies sit at the entity origin; others sit at the centre offset carried into world
    // space. Example: offset (0,1,0) under a pure translation (5,0,0) gives (5,1,0).
    const glm::vec3 position =
        is_mesh() ? glm::vec3(entity_world[3]) : glm::vec3(entity_world * glm::vec4(_center_offset.to_glm(), 1.0f));
    // The translation column is not checked by rotation_of, so a non-finite position also leaves
    // the body where it was.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    const btTransform transform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                btVector3(position.x, position.y, position.z));
    body->setWorldTransform(transform);
    body->getMotionState()->setWorldTransform(transform);
}

glm::vec3 ARPhysicsBody::get_motion_position() const {
    btRigidBody* body = get_rigid_body();
    // Reads the motion state rather than the body's own transform, and gives the origin when
    // either is missing.
    if (!body || !body->getMotionState()) return glm::vec3(0.0f);
    btTransform transform;
    body->getMotionState()->getWorldTransform(transform);
    const btVector3& o = transform.getOrigin();
    return glm::vec3(o.x(), o.y(), o.z());
}

glm::quat ARPhysicsBody::get_motion_rotation() const {
    btRigidBody* body = get_rigid_body();
    // The identity rotation when either is missing. glm takes w first, while Bullet's getters give
    // x, y, z and w.
    if (!body || !body->getMotionState()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    btTransform transform;
    body->getMotionState()->getWorldTransform(transform);
    const btQuaternion q = transform.getRotation();
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

glm::mat4 ARPhysicsBody::compose_entity_matrix(const glm::quat& rotation, const glm::vec3& position,
                                               const glm::vec3& scale) const {
    const glm::mat4 turn_and_scale = glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
    // The offset turns and scales with the entity. Example: identity rotation, scale 2, offset
    // (0,1,0) and position (3,3,0) give a turned offset of (0,2,0) and a translation of (3,1,0).
    const glm::vec3 offset = glm::vec3(turn_and_scale * glm::vec4(_center_offset.to_glm(), 1.0f));
    return glm::translate(glm::mat4(1.0f), position - offset) * turn_and_scale;
}

void ARPhysicsBody::set_collision_handler(int handler_id) {
    _collision_handler_id = handler_id;
    // A new listener on every call, carrying the body's name as it is now. With handler -1 its
    // is_active is false, so no contact test is run.
    set_collision_listener(new ARCollisionListenerForLua(_name, handler_id));
}

void ARPhysicsBody::_reset_dynamics() {
    _position = ARVec3();
    _rotation = ARQuat();
    _scale = ARVec3();
    _force = _impulse = _torque = _torque_impulse = ARVec3();
    _linear_velocity = _angular_velocity = _gravity = ARVec3();
    // Factors go back to 1 so every axis moves again.
    _linear_factor = _angular_factor = ARVec3(1.0f, 1.0f, 1.0f);
    _linear_sleeping_threshold = 0.8f;
    _angular_sleeping_threshold = 1.0f;
    // Queued changes are dropped, so nothing queued before the exit reaches a later body.
    _pending = Pending();
    _node_forces.clear();
    // -1 means no node is chosen; node attributes are ignored until an index is set again.
    _current_node_index = -1;
    _pins.pinned.clear();
}

void ARPhysicsBody::reset_after_world_exit() {
    // Settings are reset before destroy_for_rebuild frees the Bullet objects.
    _reset_dynamics();
    destroy_for_rebuild();
}

template <class Act>
void ARPhysicsBody::_now_or_pending(bool& pending, Act act) {
    // A body that is created but not yet added only raises the flag. Repeated calls before entry
    // leave one flag, and the value sent is the one stored last.
    if (_in_world()) {
        act(*get_rigid_body());
    } else {
        pending = true;
    }
}

void ARPhysicsBody::apply_impulse() {
    // Reads _impulse when it runs, so a queued impulse uses the value stored at the pre-step.
    _now_or_pending(_pending.impulse, [this](btRigidBody& body) { body.applyCentralImpulse(to_bt(_impulse)); });
}

void ARPhysicsBody::apply_torque_impulse() {
    _now_or_pending(_pending.torque_impulse,
                    [this](btRigidBody& body) { body.applyTorqueImpulse(to_bt(_torque_impulse)); });
}

void ARPhysicsBody::set_linear_velocity() {
    _now_or_pending(_pending.linear_velocity,
                    [this](btRigidBody& body) { body.setLinearVelocity(to_bt(_linear_velocity)); });
}

void ARPhysicsBody::set_angular_velocity() {
    _now_or_pending(_pending.angular_velocity,
                    [this](btRigidBody& body) { body.setAngularVelocity(to_bt(_angular_velocity)); });
}

void ARPhysicsBody::set_gravity() {
    _now_or_pending(_pending.gravity, [this](btRigidBody& body) { body.setGravity(to_bt(_gravity)); });
}

void ARPhysicsBody::set_sleeping_thresholds() {
    _now_or_pending(_pending.sleeping_thresholds, [this](btRigidBody& body) {
        body.setSleepingThresholds(_linear_sleeping_threshold, _angular_sleeping_threshold);
    });
}

void ARPhysicsBody::apply_force() {
    // Applied at the centre of mass (zero relative position). Bullet clears applied forces after
    // each step, which is why apply_pending_dynamics sends it again.
    if (btRigidBody* body = get_rigid_body()) body->applyForce(to_bt(_force), btVector3(0, 0, 0));
}

void ARPhysicsBody::apply_torque() {
    if (btRigidBody* body = get_rigid_body()) body->applyTorque(to_bt(_torque));
}

void ARPhysicsBody::set_linear_factor() {
    // Without a rigid body nothing happens here, but apply_pending_dynamics sends both factors
    // each pre-step anyway.
    if (btRigidBody* body = get_rigid_body()) body->setLinearFactor(to_bt(_linear_factor));
}

void ARPhysicsBody::set_angular_factor() {
    if (btRigidBody* body = get_rigid_body()) body->setAngularFactor(to_bt(_angular_factor));
}

}  // namespace ae

/*
 * Runs the soft-and-rigid Bullet world behind the scene's physics. init builds the Bullet
 * pipeline, and the world then adds and removes bodies, owns the constraints requested by script
 * and steps once a frame. Each step syncs the listed components into Bullet, applies queued
 * constraint adds and removals, steps with the mean of recent frame times, then syncs the results
 * back. forget_bt_object is the path by which a body being destroyed drops the listed constraints
 * and soft-body anchors that refer to it. Properties set by name are decoded in on_set_property.
 */
#include "engine/physics/ar_physics_world.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/utils/fnv_hash.h"
#include "engine/base/utils/timer.h"
#include "engine/log/log.h"
#include "engine/physics/ar_collision_callback.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_physics_world_debug_drawer.h"
#include "engine/physics/ar_soft_body_solver.h"
#include "engine/physics/soft_body_pins.h"
#include "engine/physics/physics_component.h"
#include "engine/physics/physics_lifetime.h"
#include "engine/physics/physics_values.h"

namespace ae {

namespace {

// Bullet's fixed sub-step: 1/60 s as a float.
constexpr float k_fixed_time_step = 0.016666668f;

btVector3 to_bt(const ARVec3& v) { return btVector3(v.x, v.y, v.z); }

// The rotation that turns the X axis onto `axis` (unit length). The arc between X and -X has no
// single axis; a half turn about Y is one of the rotations that do it.
btMatrix3x3 basis_turning_x_onto(const ARVec3& axis) {
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    // The clamp keeps acos defined when rounding pushes axis.x a little past ±1. For example, axis
    // (0,1,0) gives a quarter turn about X×Y, which is Z.
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, axis.x)));
    if (std::fabs(angle) <= 1e-5f) return basis;
    const ARVec3 turn = ARVec3(1.0f, 0.0f, 0.0f).cross(axis);
    // For axis -X the cross product is zero, so Y is used with angle π.
    const btVector3 about = turn.length() < 1e-6f ? btVector3(0, 1, 0) : to_bt(turn).normalized();
    basis.setRotation(btQuaternion(about, angle));
    return basis;
}

btRigidBody* rigid_body_for_constraint(ARPhysicsBody* body, const char* what) {
    // Yields null, with a log, for a missing body or one without a rigid body, such as a soft body
    // or an unbuilt one.
    btRigidBody* rigid = body ? body->get_rigid_body() : nullptr;
    if (!rigid) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s constraint needs a built rigid body\n", what);
    return rigid;
}

bool finite_vectors(std::initializer_list<ARVec3> vectors, const char* what) {
    // Stops at the first non-finite vector, so one bad input logs once.
    for (const ARVec3& v : vectors) {
        if (!is_finite(v)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s constraint refused: a vector is not finite\n", what);
            return false;
        }
    }
    return true;
}

}  // namespace

ARPhysicsWorld::ARPhysicsWorld() {
    ARPhysicsWorld::declare_properties();
    note_physics_lifetime(this, PhysicsObjectKind::World, true);
}

ARPhysicsWorld::~ARPhysicsWorld() {
    note_physics_lifetime(this, PhysicsObjectKind::World, false);
    // Constraints are taken out of the Bullet world while it still exists.
    for (const Constraint& entry : _constraints) _delete_constraint(entry);
    _constraints.clear();
    if (_bt_world) {
        // Bodies outlive the world in their components: none may keep a handle into this one.
        for (int i = _bt_world->getNumCollisionObjects() - 1; i >= 0; --i) {
            _bt_world->removeCollisionObject(_bt_world->getCollisionObjectArray()[i]);
        }
    }
    // The world is deleted before the solver, broadphase, dispatcher and configuration it was
    // built on.
    delete _bt_world;
    _bt_world = nullptr;
    _debug_drawer.reset();
    delete _soft_solver;
    delete _solver;
    delete _broadphase;
    delete _dispatcher;
    delete _configuration;
}

void ARPhysicsWorld::declare_properties() {
    // Each key is declared with a type; on_set_property casts `value` to that same type.
    declare_property("enable_more_contact_test", typeid(bool));
    declare_property("max_simulation_step", typeid(int));
    declare_property("debug_draw_mode", typeid(int));
    declare_property("soft_body/debug_draw_mode", typeid(int));
    declare_property("gravity", typeid(ARVec3));
}

void ARPhysicsWorld::on_set_property(const std::string& key, const std::string&, const std::string&,
                                     const void* value) {
    // Dispatch is by FNV-1a hash of the key, so the case labels require fnv1a_64 to be usable at
    // compile time. Unknown keys are ignored.
    switch (fnv1a_64(key)) {
        case fnv1a_64("enable_more_contact_test"):
            _more_contact_test = *static_cast<const bool*>(value);
            break;
        case fnv1a_64("max_simulation_step"): {
            const int steps = *static_cast<const int*>(value);
            // A value outside 1..k_max_sub_steps is logged and the previous step count is kept.
            if (steps < 1 || steps > k_max_sub_steps) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] max_simulation_step %d refused: outside 1..%d\n", steps,
                       k_max_sub_steps);
                break;
            }
            _max_simulation_step = steps;
            break;
        }
        case fnv1a_64("debug_draw_mode"):
            // Mode 0 turns drawing off; see set_debug_draw_mode.
            set_debug_draw_mode(static_cast<unsigned>(*static_cast<const int*>(value)));
            break;
        case fnv1a_64("soft_body/debug_draw_mode"):
            // Before init, the soft-body flags are dropped rather than kept.
            if (_bt_world) _bt_world->setDrawFlags(*static_cast<const int*>(value));
            break;
        case fnv1a_64("gravity"): {
            const ARVec3& gravity = *static_cast<const ARVec3*>(value);
            // When accept_finite refuses the value, the old gravity stays.
            if (!accept_finite(gravity, "gravity")) break;
            _gravity = gravity;
            _apply_gravity();
            break;
        }
        default:
            break;
    }
}

// This only stores the value. It reaches Bullet at init, whereas the gravity property applies it
// at once.
void ARPhysicsWorld::set_gravity(float x, float y, float z) { _gravity = ARVec3(x, y, z); }

void ARPhysicsWorld::_apply_gravity() {
    if (!_bt_world) return;
    _bt_world->setGravity(to_bt(_gravity));
    // Soft bodies read gravity from the world info, not from the rigid world's gravity, so both
    // are set.
    _bt_world->getWorldInfo().m_gravity = to_bt(_gravity);
}

void ARPhysicsWorld::init() {
    // A second call does nothing, so the pipeline is built only once.
    if (_bt_world) return;
    btDefaultCollisionConstructionInfo info;
    // The soft-rigid configuration lets soft bodies collide with rigid ones.
    _configuration = new btSoftBodyRigidBodyCollisionConfiguration(info);
    _dispatcher = new btCollisionDispatcher(_configuration);
    _broadphase = new btDbvtBroadphase();
    _solver = new btSequentialImpulseConstraintSolver();
    _soft_solver = new ARSoftBodySolver();
    _bt_world = new btSoftRigidDynamicsWorld(_dispatcher, _broadphase, _solver, _configuration, _soft_solver);
    // The window starts full of 1/60 s, so early averages start at the fixed step instead of being
    // pulled toward zero.
    _frame_times.fill(k_fixed_time_step);
    btSoftBodyWorldInfo& soft = _bt_world->getWorldInfo();
    // Soft-body collision uses the same broadphase and dispatcher as the rigid world.
    soft.m_broadphase = _broadphase;
    soft.m_dispatcher = _dispatcher;
    soft.m_sparsesdf.Initialize(2383, 262144);
    _apply_gravity();
    _bt_world->getDispatchInfo().m_enableSPU = true;
    if (_debug_drawing && !_debug_drawer) _debug_drawer = std::make_unique<ARPhysicsWorldDebugDrawer>();
    // A drawer created before init is attached here.
    if (_debug_drawer) _bt_world->setDebugDrawer(_debug_drawer.get());
}

void ARPhysicsWorld::step_simulation(float milliseconds) {
    if (!_bt_world) return;
    // NaN fails `>= 0`, so it is refused along with negative and infinite values.
    if (!(milliseconds >= 0.0f) || !std::isfinite(milliseconds)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] frame interval %f refused\n", milliseconds);
        return;
    }
    // A sync may run script code that takes components out of the list; a copy keeps the walk
    // sound, and a component taken out meanwhile is skipped.
    const std::vector<PhysicsComponent*> components = _components;
    const unsigned listed_as = _components_version;
    auto still_listed = [this, listed_as](PhysicsComponent* c) {
        // An unchanged version means nothing was added or removed, so the search is skipped.
        return _components_version == listed_as ||
               std::find(_components.begin(), _components.end(), c) != _components.end();
    };
    for (PhysicsComponent* component : components) {
        if (still_listed(component)) component->sync_before_step();
    }
    // Constraint changes land after the pre-step sync and before Bullet steps, so this step
    // already sees them.
    _process_pending_constraints();
    // Milliseconds to seconds; for example, 33 ms becomes 0.033 s.
    const float seconds = static_cast<float>(static_cast<double>(milliseconds) * 0.001);
    // The oldest time drops out and the newest goes last. The step is the mean, so one slow frame
    // is spread over the whole window.
    std::rotate(_frame_times.begin(), _frame_times.begin() + 1, _frame_times.end());
    _frame_times.back() = seconds;
    float sum = 0.0f;
    for (float t : _frame_times) sum += t;
    _last_time_step = sum / static_cast<float>(_frame_times.size());
    // Bullet splits the time into fixed 1/60 s sub-steps, at most _max_simulation_step of them per
    // call.
    _bt_world->stepSimulation(_last_time_step, _max_simulation_step, k_fixed_time_step);
    for (PhysicsComponent* component : components) {
        if (still_listed(component)) component->sync_after_step();
    }
}

void ARPhysicsWorld::debug_draw() {
    if (!_bt_world || !_debug_drawing || !_debug_drawer) return;
    _bt_world->debugDrawWorld();
    _debug_drawer->flush();
}

void ARPhysicsWorld::set_debug_draw_mode(unsigned mode) {
    // Mode 0 keeps the drawer and its last mode, so get_debug_draw_mode still reports that mode
    // while nothing is drawn.
    if (mode == 0) {
        _debug_drawing = false;
        return;
    }
    if (!_debug_drawer) {
        _debug_drawer = std::make_unique<ARPhysicsWorldDebugDrawer>();
        if (_bt_world) _bt_world->setDebugDrawer(_debug_drawer.get());
    }
    _debug_drawer->setDebugMode(static_cast<int>(mode));
    _debug_drawing = true;
}

unsigned ARPhysicsWorld::get_debug_draw_mode() const {
    return _debug_drawer ? static_cast<unsigned>(_debug_drawer->getDebugMode()) : 0u;
}

bool ARPhysicsWorld::_accept_constraint_bodies(std::initializer_list<ARPhysicsBody*> bodies, const char* what) {
    for (ARPhysicsBody* body : bodies) {
        if (!rigid_body_for_constraint(body, what)) return false;
        // A body that belongs to no world, or to another world, is refused.
        if (body->get_world().get() != this) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s constraint refused: body %s is not in this world\n", what,
                   body->get_name().c_str());
            return false;
        }
    }
    if (_constraints.size() < k_max_constraints) {
        // An accepted constraint clears the flag, so the cap is logged once for each run of
        // refusals.
        _constraint_cap_logged = false;
        return true;
    }
    if (!_constraint_cap_logged) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s constraint refused: the world holds %zu constraints already\n",
               what, k_max_constraints);
        _constraint_cap_logged = true;
    }
    return false;
}

int ARPhysicsWorld::_register_constraint(btTypedConstraint* constraint) {
    // The user constraint id is both the handle returned to script and the field remove_constraint
    // overwrites to mark removal.
    const int id = Timer::next_id();
    constraint->setUserConstraintId(id);
    constraint->setDbgDrawSize(300);
    // Queued as not yet added; it reaches Bullet at the next step.
    _constraints.push_back({constraint, false});
    return id;
}

int ARPhysicsWorld::add_point_constraint(ARPhysicsBody* body, const ARVec3& pivot) {
    // -1 signals a refusal; nothing is queued.
    if (!_accept_constraint_bodies({body}, "point") || !finite_vectors({pivot}, "point")) return -1;
    return _register_constraint(new btPoint2PointConstraint(*body->get_rigid_body(), to_bt(pivot)));
}

int ARPhysicsWorld::add_point_constraint(ARPhysicsBody* body_a, ARPhysicsBody* body_b, const ARVec3& pivot_a,
                                         const ARVec3& pivot_b) {
    if (!_accept_constraint_bodies({body_a, body_b}, "point") || !finite_vectors({pivot_a, pivot_b}, "point")) {
        return -1;
    }
    return _register_constraint(new btPoint2PointConstraint(*body_a->get_rigid_body(), *body_b->get_rigid_body(),
                                                            to_bt(pivot_a), to_bt(pivot_b)));
}

int ARPhysicsWorld::add_hinge_constraint(ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                                         const ARVec2& limits, bool reference_frame_a) {
    if (!_accept_constraint_bodies({body}, "hinge") ||
        !finite_vectors({pivot, axis, ARVec3(limits.x, limits.y, 0.0f)}, "hinge")) {
        return -1;
    }
    auto* hinge = new btHingeConstraint(*body->get_rigid_body(), to_bt(pivot), to_bt(axis), reference_frame_a);
    // Softness 0.9, bias 0.3 and relaxation 1.0, in the order of Bullet's hinge limit arguments.
    hinge->setLimit(limits.x, limits.y, 0.9f, 0.3f, 1.0f);
    return _register_constraint(hinge);
}

int ARPhysicsWorld::add_slider_constraint(ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                                          const ARVec2& limits, bool reference_frame_a) {
    if (!_accept_constraint_bodies({body}, "slider") ||
        !finite_vectors({pivot, axis, ARVec3(limits.x, limits.y, 0.0f)}, "slider")) {
        return -1;
    }
    const float length = axis.length();
    // A zero-length axis would give no direction to normalize; `!(>)` also refuses NaN.
    if (!(length > 1e-6f)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] slider constraint refused: zero axis\n");
        return -1;
    }
    const ARVec3 unit(axis.x / length, axis.y / length, axis.z / length);
    // Bullet sliders move along their frame's X axis, so the frame turns X onto the given axis at
    // the pivot.
    const btTransform frame(basis_turning_x_onto(unit), to_bt(pivot));
    auto* slider = new btSliderConstraint(*body->get_rigid_body(), frame, reference_frame_a);
    slider->setLowerLinLimit(limits.x);
    slider->setUpperLinLimit(limits.y);
    return _register_constraint(slider);
}

void ARPhysicsWorld::remove_constraint(int id) {
    for (Constraint& entry : _constraints) {
        // This only marks; deletion waits for the next step. Every entry with this id is marked,
        // and an unknown id changes nothing.
        if (entry.constraint->getUserConstraintId() == id) entry.constraint->setUserConstraintId(_removal_marker);
    }
}

void ARPhysicsWorld::_delete_constraint(const Constraint& entry) {
    // Only a constraint that a step has added is taken out of Bullet.
    if (entry.added && _bt_world) _bt_world->removeConstraint(entry.constraint);
    delete entry.constraint;
}

void ARPhysicsWorld::_process_pending_constraints() {
    for (auto it = _constraints.begin(); it != _constraints.end();) {
        if (it->constraint->getUserConstraintId() == _removal_marker) {
            _delete_constraint(*it);
            // erase returns the next entry, so the loop must not advance after it.
            it = _constraints.erase(it);
            continue;
        }
        if (!it->added) {
            // `false` keeps collisions enabled between the two linked bodies.
            _bt_world->addConstraint(it->constraint, false);
            it->added = true;
        }
        ++it;
    }
}

void ARPhysicsWorld::add_body(ARPhysicsBody* body) {
    if (!_bt_world || !body) return;
    btCollisionObject* object = body->get_bt_object();
    if (!object) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] body %s has no Bullet object to add\n",
               body->get_name().c_str());
        return;
    }
    // Bullet keeps one broadphase entry an object; a second add would leave a stale one behind.
    if (object->getBroadphaseHandle()) return;
    if (body->is_soft()) {
        // Group 1, mask -1: the soft body collides with every group.
        _bt_world->addSoftBody(body->get_soft_body(), 1, -1);
        return;
    }
    if ((body->is_dynamic() || body->is_kinematic()) && body->is_mesh()) {
        // GImpact mesh pairs need their algorithm registered with the dispatcher before moving
        // mesh bodies can collide.
        btGImpactCollisionAlgorithm::registerAlgorithm(_dispatcher);
    }
    _bt_world->addRigidBody(body->get_rigid_body());
}

void ARPhysicsWorld::remove_body(ARPhysicsBody* body) {
    if (!_bt_world || !body) return;
    btCollisionObject* object = body->get_bt_object();
    // Only an object that has a broadphase entry, meaning one that is in the world, is removed.
    if (object && object->getBroadphaseHandle()) _bt_world->removeCollisionObject(object);
}

void ARPhysicsWorld::forget_bt_object(btCollisionObject* object) {
    if (!object) return;
    for (auto it = _constraints.begin(); it != _constraints.end();) {
        const btTypedConstraint* c = it->constraint;
        // A constraint that names this object as either of its rigid bodies is deleted at once,
        // not queued, because the body is about to be freed.
        if (&c->getRigidBodyA() == object || &c->getRigidBodyB() == object) {
            _delete_constraint(*it);
            it = _constraints.erase(it);
        } else {
            ++it;
        }
    }
    if (_bt_world) {
        if (const btRigidBody* rigid = btRigidBody::upcast(object)) {
            btSoftBodyArray& soft_bodies = _bt_world->getSoftBodyArray();
            // Anchors from soft bodies to this rigid body are removed before the object leaves the
            // world.
            for (int i = 0; i < soft_bodies.size(); ++i) remove_anchors_to(*soft_bodies[i], rigid);
        }
        if (object->getBroadphaseHandle()) _bt_world->removeCollisionObject(object);
    }
}

void ARPhysicsWorld::add_physics_component(PhysicsComponent* component) {
    if (!component) return;
    _components.push_back(component);
    // The version bump tells a step in progress that its copy of the list may be stale.
    ++_components_version;
}

void ARPhysicsWorld::remove_physics_component(PhysicsComponent* component) {
    _components.erase(std::remove(_components.begin(), _components.end(), component), _components.end());
    ++_components_version;
}

btSoftBodyWorldInfo* ARPhysicsWorld::get_soft_body_world_info() {
    return _bt_world ? &_bt_world->getWorldInfo() : nullptr;
}

void ARPhysicsWorld::contact_test(btCollisionObject* object, ARCollisionCallback& callback) {
    if (!_bt_world || !object) return;
    const int count = _dispatcher->getNumManifolds();
    std::vector<btVector3> points_a;
    std::vector<btVector3> points_b;
    // The live count is checked on each round as well, so the walk stops if the number of
    // manifolds drops during callbacks.
    for (int i = 0; i < count && i < _dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getBody0() != object && manifold->getBody1() != object) continue;
        const int n = manifold->getNumContacts();
        if (n > 0) {
            points_a.clear();
            points_b.clear();
            for (int p = 0; p < n; ++p) {
                points_a.push_back(manifold->getContactPoint(p).m_positionWorldOnA);
                points_b.push_back(manifold->getContactPoint(p).m_positionWorldOnB);
            }
            // One call per manifold that involves the object, carrying all of its point pairs.
            callback.on_collision(manifold->getBody0(), manifold->getBody1(), points_a, points_b);
        } else if (_more_contact_test) {
            // An empty manifold runs Bullet's own contact test only when enable_more_contact_test
            // is set; it reports through the same callback.
            _bt_world->contactTest(object, callback);
        }
    }
}

}  // namespace ae

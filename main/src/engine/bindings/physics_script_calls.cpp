/*
 * Carries out the physics module's script calls. Self and body arguments are first resolved
 * through the live-wrapper table, so an object that has gone arrives as null. Each call then
 * refuses non-finite vectors and scalars through accept_finite before passing the values on to the
 * world, body, scene or node. A constraint adder answers -1 when a value is refused.
 */
#include "engine/bindings/physics_script_calls.h"

#include <tolua++.h>

#include "engine/base/bridge/map_data.h"
#include "engine/bindings/binding_errors.h"
#include "engine/physics/physics_values.h"
#include "engine/warpper/live_wrappers.h"

namespace ae::physics_script {

namespace {

// Whatever tolua returns, `fallback` included, must pass the live check under `kind`; a dead or
// wrongly kinded object gives null.
void* live_object(lua_State* state, int index, void* fallback, WrapperKind kind) {
    void* object = tolua_tousertype(state, index, fallback);
    return is_live_wrapper(object, kind) ? object : nullptr;
}

// Padding the two limits with a zero z lets the three-component finite check cover them, and a
// refusal names them "limits".
bool finite_limits(const ARVec2& limits) { return accept_finite(ARVec3(limits.x, limits.y, 0.0f), "limits"); }

}  // namespace

template <>
void* live_self<ARPhysicsWorld>(lua_State* state, int index, void* fallback) {
    return live_object(state, index, fallback, WrapperKind::PhysicsWorld);
}

template <>
void* live_self<ARPhysicsBody>(lua_State* state, int index, void* fallback) {
    return live_object(state, index, fallback, WrapperKind::PhysicsBody);
}

template <>
void* live_self<ARScene>(lua_State* state, int index, void* fallback) {
    return live_object(state, index, fallback, WrapperKind::Scene);
}

template <>
void* live_self<ARNode>(lua_State* state, int index, void* fallback) {
    return live_object(state, index, fallback, WrapperKind::Node);
}

void* live_body(lua_State* state, int index, void* fallback) {
    return live_object(state, index, fallback, WrapperKind::PhysicsBody);
}

// Negative ints are logged rather than cast, because the cast to unsigned would turn -1 into a set
// with every bit on.
void set_debug_draw_mode(ARPhysicsWorld* world, int mode) {
    if (mode < 0) {
        print_script_error("set_debug_draw_mode: the mode " + std::to_string(mode) + " is not a debug-mode bit set");
        return;
    }
    world->set_debug_draw_mode(static_cast<unsigned>(mode));
}

// A refused pivot answers -1; otherwise the world's own constraint id comes back.
int add_point_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot) {
    if (!accept_finite(pivot, "pivot")) return -1;
    return world->add_point_constraint(body, pivot);
}

int add_point_constraint(ARPhysicsWorld* world, ARPhysicsBody* body_a, ARPhysicsBody* body_b, const ARVec3& pivot_a,
                         const ARVec3& pivot_b) {
    // Both pivots are checked before the world is called, so a refused pivot_b leaves no
    // constraint behind.
    if (!accept_finite(pivot_a, "pivot_a") || !accept_finite(pivot_b, "pivot_b")) return -1;
    return world->add_point_constraint(body_a, body_b, pivot_a, pivot_b);
}

int add_hinge_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                         const ARVec2& limits, bool use_reference_frame_a) {
    if (!accept_finite(pivot, "pivot") || !accept_finite(axis, "axis") || !finite_limits(limits)) return -1;
    return world->add_hinge_constraint(body, pivot, axis, limits, use_reference_frame_a);
}

int add_slider_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                          const ARVec2& limits, bool use_reference_frame_a) {
    if (!accept_finite(pivot, "pivot") || !accept_finite(axis, "axis") || !finite_limits(limits)) return -1;
    return world->add_slider_constraint(body, pivot, axis, limits, use_reference_frame_a);
}

void remove_constraint(ARPhysicsWorld* world, int id) { world->remove_constraint(id); }

void set_collision_handler(ARPhysicsBody* body, int handler) { body->set_collision_handler(handler); }

void append_anchor(ARPhysicsBody* body, int node, ARPhysicsBody* rigid, const ARVec3& local_pivot, bool node_flag,
                   bool disable_collision, float influence) {
    body->append_anchor(node, rigid, local_pivot, node_flag, disable_collision, influence);
}

void remove_anchor(ARPhysicsBody* body, int node) { body->remove_anchor(node); }

ARPhysicsWorld* get_physics_world(ARScene* scene) { return scene->get_physics_world(); }

// Non-finite gravity returns early, so the scene keeps whatever world it had.
void create_physics_world(ARScene* scene, const ARVec3& gravity) {
    if (!accept_finite(gravity, "gravity")) return;
    scene->create_physics_world(gravity);
}

void create_physics_body(ARNode* node, float mass, float restitution, float friction, const std::string& physics_type,
                         const std::string& shape_type, float shape_scale) {
    // All four scalars are checked before the node builds anything; the engine call takes the type
    // strings first, unlike the script's order.
    if (!accept_finite(mass, "mass") || !accept_finite(restitution, "restitution") ||
        !accept_finite(friction, "friction") || !accept_finite(shape_scale, "shape_scale")) {
        return;
    }
    node->create_physics_body(physics_type, shape_type, mass, restitution, friction, shape_scale);
}

ARPhysicsBody* get_physics_body(ARNode* node) { return node->get_physics_body(); }

void create_physics_body(ARNode* node, const MapData* description, int handler) {
    if (!description) return;
    // The node gets -1 as its handler, and `handler` is set afterwards only when there was no
    // body, or one in state NONE, before the call and a body outside NONE after it; rebuilding
    // over a live body keeps that body's handler.
    const ARPhysicsBody* before = node->get_physics_body();
    const bool fresh = !before || before->get_state() == NONE;
    node->create_physics_body(description, -1);
    ARPhysicsBody* body = node->get_physics_body();
    if (fresh && body && body->get_state() != NONE) body->set_collision_handler(handler);
}

}  // namespace ae::physics_script

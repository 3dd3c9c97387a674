// What the physics binding module calls (hooks.lua routes every call of that module here): each
// takes the script's self first, then the arguments in the script's order. A world, body, scene or
// node that a script kept after it went reaches these as null: the self through live_self, which
// the binding answers with the self error, a body argument through live_body, which physics
// refuses with a log line. Values physics cannot take (not finite, out of range) are refused here
// with a line that names the argument. Included by the generated module only.
#pragma once

#include <string>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

struct lua_State;

namespace ae {

class MapData;

namespace physics_script {

// The object in the userdata at `index`, or null when it is not (or no longer) a live object of T.
template <class T>
void* live_self(lua_State* state, int index, void* fallback);
template <>
void* live_self<ARPhysicsWorld>(lua_State* state, int index, void* fallback);
template <>
void* live_self<ARPhysicsBody>(lua_State* state, int index, void* fallback);
template <>
void* live_self<ARScene>(lua_State* state, int index, void* fallback);
template <>
void* live_self<ARNode>(lua_State* state, int index, void* fallback);

void* live_body(lua_State* state, int index, void* fallback);

// A Bullet debug-mode bit set: negative is refused.
void set_debug_draw_mode(ARPhysicsWorld* world, int mode);
int add_point_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot);
int add_point_constraint(ARPhysicsWorld* world, ARPhysicsBody* body_a, ARPhysicsBody* body_b, const ARVec3& pivot_a,
                         const ARVec3& pivot_b);
int add_hinge_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                         const ARVec2& limits, bool use_reference_frame_a);
int add_slider_constraint(ARPhysicsWorld* world, ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis,
                          const ARVec2& limits, bool use_reference_frame_a);
void remove_constraint(ARPhysicsWorld* world, int id);

// A later handler replaces the earlier one; a value that is not a function (-1) reports nothing.
void set_collision_handler(ARPhysicsBody* body, int handler);
void append_anchor(ARPhysicsBody* body, int node, ARPhysicsBody* rigid, const ARVec3& local_pivot, bool node_flag,
                   bool disable_collision, float influence);
void remove_anchor(ARPhysicsBody* body, int node);

ARPhysicsWorld* get_physics_world(ARScene* scene);
void create_physics_world(ARScene* scene, const ARVec3& gravity);

void create_physics_body(ARNode* node, float mass, float restitution, float friction, const std::string& physics_type,
                         const std::string& shape_type, float shape_scale);
ARPhysicsBody* get_physics_body(ARNode* node);
// A description that was not a table (null; the conversion logged it) makes no body. `handler`
// gets the body's collision reports.
void create_physics_body(ARNode* node, const MapData* description, int handler);

}  // namespace physics_script

}  // namespace ae

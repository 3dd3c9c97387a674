// The physics body of one entity: keeps its settings while no Bullet object exists, builds the
// Bullet rigid body from the shape, hands queued changes to it before each step and exposes it to
// scripts as key-value properties ("impluse" and "torque_impluse" are spelt as scripts know them).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/utils/kvc.h"
#include "engine/physics/ar_physics_collision_object.h"
#include "engine/physics/soft_body_pins.h"

class btRigidBody;
class btVector3;
struct btSoftBodyWorldInfo;

namespace ae {

class ARSoftBodyRenderHandler;

class ARPhysicsBody : public KVC, public ARPhysicsCollisionObject {
public:
    ARPhysicsBody();
    ~ARPhysicsBody() override;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name, void* out) override;
    void declare_properties() override;

    // Out of the world it knows, Bullet objects and listener freed; the shape stays, so the body
    // is back at SHAPE_READY and the next update makes it again.
    void release() override;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    const ARVec3& get_position() const { return _position; }
    void set_position(const ARVec3& position) { _position = position; }
    const ARQuat& get_rotation() const { return _rotation; }
    void set_rotation(const ARQuat& rotation) { _rotation = rotation; }
    const ARVec3& get_scale() const { return _scale; }
    // Also rescales the shape.
    void set_scale(const ARVec3& scale);
    void set_shape_scale(const ARVec3& scale);
    const ARVec3& get_center_offset() const { return _center_offset; }
    void set_center_offset(const ARVec3& offset) { _center_offset = offset; }
    // The stored position carried into the entity's local space by the inverse of its world matrix.
    void fit_center_offset(const glm::mat4& entity_world);

    // Not finite: refused with a log line, the value kept. At most 0 becomes 1; kinematic and
    // static bodies get 0.
    void set_mass(float mass);
    float get_mass() const { return _mass; }
    float get_inverse_mass() const { return _mass == 0.0f ? 0.0f : 1.0f / _mass; }
    // Never negative; not finite is refused.
    void set_friction(float friction);
    float get_friction() const { return _friction; }
    void set_restitution(float restitution);
    float get_restitution() const { return _restitution; }

    // Soft bodies of more nodes are refused: Bullet's bending constraints take 4 n^2 bytes and
    // count n^2 in an int.
    static constexpr int k_max_soft_nodes = 4096;
    // Solver iterations a soft body may be given a step.
    static constexpr int k_max_soft_iterations = 100;

    // SHAPE_READY -> BODY_CREATED; a soft body refused for its size goes back to NONE.
    void create_bt_body(btSoftBodyWorldInfo* info);
    // Pre-step of a DYNAMIC body in the world.
    void apply_pending_dynamics();
    // Pre-step of a KINEMATIC body: the entity's world matrix, scale ignored. Bullet reads a
    // kinematic body's pose from its motion state, so both are set.
    void set_kinematic_transform(const glm::mat4& entity_world);
    glm::vec3 get_motion_position() const;
    glm::quat get_motion_rotation() const;
    // The entity world matrix that puts the body centre, at the centre offset in the entity's
    // space, on `position`.
    glm::mat4 compose_entity_matrix(const glm::quat& rotation, const glm::vec3& position, const glm::vec3& scale) const;
    void check_property_observers() { check_observers(); }

    // Installs a listener for the kept script function `handler_id` (-1: none), replacing the last.
    void set_collision_handler(int handler_id);
    void refresh_collision_handler() { set_collision_handler(_collision_handler_id); }
    // After the world let go of the body: settings back to their defaults (but name, centre offset,
    // mass, friction, restitution and handler), Bullet objects freed, state SHAPE_READY.
    void reset_after_world_exit();

    // Soft bodies. Both attribute groups do nothing without a soft body; node keys need a current
    // node index within the body.
    void set_softbody_attribute(const std::string& name, const void* value);
    void set_softnode_attribute(const std::string& name, const void* value);
    // Pre-step: each stored node force into its node's accumulator.
    void apply_soft_node_forces();
    // Post-step: node count, `entity_world`, every node's position and normal, then the update.
    void update_soft_render(ARSoftBodyRenderHandler* handler, const glm::mat4& entity_world);
    // Ties `node` to the rigid body of `other`; a pinned node sits on the pivot itself. A node
    // outside the body, another body without a rigid body or not in this body's world, is refused
    // with a log line.
    void append_anchor(int node, ARPhysicsBody* other, const ARVec3& local_pivot, bool pinned,
                       bool disable_collision, float influence);
    void remove_anchor(int node);
    int get_current_node_index() const { return _current_node_index; }
    const std::map<int, ARVec3>& get_node_forces() const { return _node_forces; }
    bool is_node_pinned(int node) const;

    // In the world now: at once; otherwise queued for the first pre-step in it.
    void apply_impulse();
    void apply_torque_impulse();
    void set_linear_velocity();
    void set_angular_velocity();
    void set_gravity();
    void set_sleeping_thresholds();
    // Whenever a rigid body exists.
    void apply_force();
    void apply_torque();
    void set_linear_factor();
    void set_angular_factor();

private:
    struct Pending {
        bool linear_velocity = false;
        bool angular_velocity = false;
        bool impulse = false;
        bool torque_impulse = false;
        bool gravity = false;
        bool sleeping_thresholds = false;
    };
    struct KeyEntry;
    // The one table of the body's keys: type, set and get.
    static const std::vector<KeyEntry>& _keys();
    static const KeyEntry* _find_key(const std::string& key);
    // Refuses a value that is not finite; else stores it and hands both thresholds on.
    void _store_threshold(const void* value, float& threshold, const char* key);

    bool _in_world() const { return get_rigid_body() && get_state() == IN_WORLD; }
    // Acts on the rigid body while it is in the world; otherwise raises the pending flag.
    template <class Act>
    void _now_or_pending(bool& pending, Act act);
    void _reset_dynamics();
    void _create_soft_body(btSoftBodyWorldInfo* info);
    // False with a log line when the soft body would be over k_max_soft_nodes or empty.
    bool _accept_soft_node_count(long long count);
    bool _is_soft_node(int node, const char* what) const;

    std::string _name;
    ARVec3 _position;
    ARQuat _rotation;
    ARVec3 _scale;
    ARVec3 _center_offset;
    float _mass = 1.0f;
    float _friction = 0.0f;
    float _restitution = 0.0f;
    ARVec3 _force;
    ARVec3 _impulse;
    ARVec3 _torque;
    ARVec3 _torque_impulse;
    ARVec3 _linear_velocity;
    ARVec3 _angular_velocity;
    ARVec3 _linear_factor{1.0f, 1.0f, 1.0f};
    ARVec3 _angular_factor{1.0f, 1.0f, 1.0f};
    ARVec3 _gravity;
    float _linear_sleeping_threshold = 0.8f;
    float _angular_sleeping_threshold = 1.0f;
    Pending _pending;
    int _collision_handler_id = -1;
    // Ascending node order: the order the forces reach Bullet.
    std::map<int, ARVec3> _node_forces;
    int _current_node_index = -1;
    SoftBodyPins _pins;
};

}  // namespace ae

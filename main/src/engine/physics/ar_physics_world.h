// The physics world of a scene over a Bullet soft/rigid world: stepped once a frame with the
// average of the last ten frame intervals, it syncs every registered physics component around the
// step, holds the constraints scripts make (they reach Bullet between steps only) and runs the
// contact tests that feed collision reports. Bullet types stay behind forward declarations here:
// scenes and components include this header.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/utils/kvc.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btIDebugDraw;
class btSequentialImpulseConstraintSolver;
class btSoftBodyRigidBodyCollisionConfiguration;
class btSoftRigidDynamicsWorld;
class btTypedConstraint;
struct btSoftBodyWorldInfo;

namespace ae {

class ARCollisionCallback;
class ARPhysicsBody;
class ARPhysicsWorldDebugDrawer;
class ARSoftBodySolver;
class PhysicsComponent;

class ARPhysicsWorld : public KVC {
public:
    // Frames a step averages over.
    static constexpr int k_frame_window = 10;
    // Sub-steps a frame may run: "max_simulation_step" outside 1..k_max_sub_steps is refused, as a
    // large count lets one slow frame stall the next ones.
    static constexpr int k_max_sub_steps = 120;

    ARPhysicsWorld();
    // Takes what is left out of Bullet and deletes the remaining constraints before Bullet goes.
    ~ARPhysicsWorld() override;
    ARPhysicsWorld(const ARPhysicsWorld&) = delete;
    ARPhysicsWorld& operator=(const ARPhysicsWorld&) = delete;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    // The world answers no reads: its keys are set-only.
    void on_get_property(const std::string&, const std::string&, const std::string&, void*) override {}
    void declare_properties() override;

    // Builds the Bullet objects; once, after set_gravity.
    void init();
    // Stored only; init hands it to Bullet.
    void set_gravity(float x, float y, float z);
    // One physics frame of `milliseconds`.
    void step_simulation(float milliseconds);
    // Hands Bullet's drawing of the world to the debug drawer and queues its lines for the frame;
    // nothing while drawing is off.
    void debug_draw();
    // A Bullet debug-mode bit set. The first nonzero mode makes the drawer, kept from then on; 0
    // stops the drawing only, so a later mode draws with the same drawer and mesh again.
    void set_debug_draw_mode(unsigned mode);
    bool is_debug_drawing() const { return _debug_drawing; }
    // The drawer's mode (kept while drawing is off); 0 before any.
    unsigned get_debug_draw_mode() const;
    ARPhysicsWorldDebugDrawer* get_debug_drawer() const { return _debug_drawer.get(); }

    // Constraints a world holds at most, those marked for removal included: each is Bullet memory
    // that the script VM's limit does not see, and every one costs solver time each step.
    static constexpr size_t k_max_constraints = 4096;

    // Each returns the constraint's id, or -1 with a log line when a body has no rigid body yet or
    // is not in this world (a body of another world would leave its constraints behind here when
    // it goes: only its own world lets go of them), when the world holds k_max_constraints already
    // (one line until some are taken out), or (slider) the axis is zero or not finite. Bullet sees
    // a constraint from the next step on.
    int add_point_constraint(ARPhysicsBody* body, const ARVec3& pivot);
    int add_point_constraint(ARPhysicsBody* body_a, ARPhysicsBody* body_b, const ARVec3& pivot_a,
                             const ARVec3& pivot_b);
    int add_hinge_constraint(ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis, const ARVec2& limits,
                             bool reference_frame_a = true);
    int add_slider_constraint(ARPhysicsBody* body, const ARVec3& pivot, const ARVec3& axis, const ARVec2& limits,
                              bool reference_frame_a = true);
    // Marks it; the next step takes it out and deletes it.
    void remove_constraint(int id);
    size_t get_constraint_count() const { return _constraints.size(); }

    void add_body(ARPhysicsBody* body);
    void remove_body(ARPhysicsBody* body);
    // Lets go of a Bullet object about to be freed: out of the Bullet world, every constraint that
    // holds it removed and deleted, and every soft-body anchor tied to it removed.
    void forget_bt_object(btCollisionObject* object);

    void add_physics_component(PhysicsComponent* component);
    void remove_physics_component(PhysicsComponent* component);
    const std::vector<PhysicsComponent*>& get_physics_components() const { return _components; }

    btSoftBodyWorldInfo* get_soft_body_world_info();
    // Feeds the callback the contacts of every manifold that holds the object.
    void contact_test(btCollisionObject* object, ARCollisionCallback& callback);

    btSoftRigidDynamicsWorld* get_bt_world() const { return _bt_world; }
    // The time step handed to Bullet by the last step, in seconds.
    float get_last_time_step() const { return _last_time_step; }
    const ARVec3& get_gravity() const { return _gravity; }
    int get_max_simulation_step() const { return _max_simulation_step; }
    bool is_more_contact_test_enabled() const { return _more_contact_test; }

private:
    struct Constraint {
        btTypedConstraint* constraint;
        bool added;
    };

    // False with a log line when the bodies may not be constrained here.
    bool _accept_constraint_bodies(std::initializer_list<ARPhysicsBody*> bodies, const char* what);
    int _register_constraint(btTypedConstraint* constraint);
    void _process_pending_constraints();
    void _delete_constraint(const Constraint& entry);
    void _apply_gravity();

    bool _debug_drawing = false;
    ARVec3 _gravity;
    int _max_simulation_step = 4;
    bool _more_contact_test = false;
    btSoftRigidDynamicsWorld* _bt_world = nullptr;
    btSoftBodyRigidBodyCollisionConfiguration* _configuration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btSequentialImpulseConstraintSolver* _solver = nullptr;
    // Bullet's soft-body solver with pinned anchors; the Bullet world does not own it.
    ARSoftBodySolver* _soft_solver = nullptr;
    // Goes after the Bullet world, which refers to it.
    std::unique_ptr<ARPhysicsWorldDebugDrawer> _debug_drawer;
    // In creation order.
    std::vector<Constraint> _constraints;
    int _removal_marker = -1;
    // Set once the cap was logged, so a script calling on past it logs once.
    bool _constraint_cap_logged = false;
    // Oldest first.
    std::array<float, k_frame_window> _frame_times{};
    float _last_time_step = 0.0f;
    std::vector<PhysicsComponent*> _components;
    // Moves on with every change of the list, so a step sees whether its walk is still current.
    unsigned _components_version = 0;
};

}  // namespace ae

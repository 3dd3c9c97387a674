/*
 * Gives an entity a physics body configured from a script's settings table. configure validates
 * the numbers, maps the physics type and shape names to enums, then builds the shape by kind:
 * primitive, convex hull, mesh or skeleton. It makes the Bullet body at once when a current
 * physics world exists. update then moves the body through its states: a SHAPE_READY body is
 * re-posed and created, a created body enters the current world while the entity is active and
 * enabled, and an in-world body leaves once it is not. The two syncs run around each step. _world
 * remembers the world that was entered, so that leaving, removal and release detach from that same
 * world.
 */
#include "engine/physics/physics_component.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/ar_soft_body_render_handler.h"
#include "engine/physics/entity_physics_data_converter.h"
#include "engine/physics/physics_values.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Copied into _shape_kinds in on_create. Several names share one kind, so "capsule" and
// "capsule_y" both mean CAPSULE_Y.
const std::pair<const char*, ShapeKind> k_shape_names[] = {
    {"box", BOX},
    {"sphere", SPHERE},
    {"capsule", CAPSULE_Y},
    {"capsule_y", CAPSULE_Y},
    {"capsule_x", CAPSULE_X},
    {"capsule_z", CAPSULE_Z},
    {"cylinder", CYLINDER_Y},
    {"cylinder_y", CYLINDER_Y},
    {"cylinder_x", CYLINDER_X},
    {"cylinder_z", CYLINDER_Z},
    {"cone", CONE_Y},
    {"cone_y", CONE_Y},
    {"cone_z", CONE_Z},
    {"cone_x", CONE_X},
    {"convex_hull", CONVEX_HULL},
    {"mesh", MESH},
    {"linear_skeleton", LINEAR_SKELETON},
    {"areal_skeleton", AREAL_SKELETON},
};

const std::pair<const char*, PhysicsType> k_type_names[] = {
    {"dynamic", DYNAMIC},
    {"kinematic", KINEMATIC},
    {"static", STATIC},
    {"dynamic_soft", DYNAMIC_SOFT},
};

ARVec3 to_ar(const glm::vec3& v) { return ARVec3(v.x, v.y, v.z); }
// ARQuat is built with w first, while glm keeps w as a separate member; the reorder lives here.
ARQuat to_ar(const glm::quat& q) { return ARQuat(q.w, q.x, q.y, q.z); }

// Numbers of the settings that reach Bullet's shapes and bodies. Sizes and the fit scale must
// also not be negative: Bullet makes inside-out shapes of them.
struct NumberKey {
    // The settings key that is checked.
    const char* key;
    // When true, a negative value is refused as well as a non-finite one.
    bool size;
};

// Each key is read with a default of 0, so a missing key passes the checks.
const NumberKey k_number_keys[] = {
    {"mass", false},           {"friction", false},       {"restitution", false},     {"shape_scale", true},
    {"sphere_radius", true},   {"capsule_radius", true},  {"capsule_height", true},   {"cylinder_radius", true},
    {"cylinder_height", true}, {"cone_radius", true},     {"cone_height", true},
};

const NumberKey k_vector_keys[] = {{"box_length", true}, {"center_offset", false}};

}  // namespace

PhysicsComponent::PhysicsComponent(Entity* entity, ComponentTraitsBase* traits) : Component(entity, traits) {}

PhysicsComponent::~PhysicsComponent() = default;

// The name maps are rebuilt from the tables here, so lookups in configure depend on on_create
// having run first.
void PhysicsComponent::on_create() {
    _body = std::make_unique<ARPhysicsBody>();
    _data_converter = std::make_unique<EntityPhysicsDataConverter>();
    sync_physics_position = true;
    sync_physics_rotation = true;
    for (const auto& [name, kind] : k_shape_names) _shape_kinds[name] = kind;
    for (const auto& [name, type] : k_type_names) _physics_types[name] = type;
}

void PhysicsComponent::release() {
    // An entity destroyed without leaving its scene first must not stay in the world's list.
    if (std::shared_ptr<ARPhysicsWorld> world = _world.lock()) world->remove_physics_component(this);
    _body.reset();
    _render_handler.reset();
    _data_converter.reset();
}

void PhysicsComponent::on_removed() {
    // After release the body is gone, and there is nothing left to detach.
    if (!_body) return;
    if (std::shared_ptr<ARPhysicsWorld> world = _world.lock()) world->remove_physics_component(this);
    // The world the body entered and the scene's current world may differ; the component is
    // removed from both so that neither keeps a pointer to it.
    if (std::shared_ptr<ARPhysicsWorld> world = world_current_physics_world()) world->remove_physics_component(this);
    _body->release();
    _world.reset();
    _body->set_world(nullptr);
}

// A hidden entity still counts as active only when its settings asked for exist_when_invisible.
bool PhysicsComponent::is_active() const { return get_entity()->is_visible_in_hierarchy() || _exist_when_invisible; }

bool PhysicsComponent::is_simulating() const {
    return _body && _body->get_state() == IN_WORLD && is_active() && enabled;
}

void PhysicsComponent::configure(const MapData& settings, int callback_id) {
    // This guards against configure being called after release has dropped the body.
    if (!_body) _body = std::make_unique<ARPhysicsBody>();
    Entity* entity = get_entity();
    // Any state past NONE means a shape was already built, so settings cannot be applied twice.
    if (_body->get_state() != NONE) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] the physics body of %s has been created!\n",
               entity->get_name().c_str());
        return;
    }
    // A refused configuration returns before any setter runs, so the body stays at NONE and can be
    // configured again.
    if (!_accept_settings(settings)) return;
    const float mass = settings.get_float_or("mass", 1.0f);
    const float friction = settings.get_float_or("friction", 0.0f);
    const float restitution = settings.get_float_or("restitution", 0.0f);
    const std::string physics_type = settings.get_string("physics_type");
    const std::string shape_type = settings.get_string("shape_type");
    _exist_when_invisible = settings.get_int_or("exist_when_invisible", 0) != 0;
    // A missing name is only logged; the body still goes on with the default kinds.
    if (physics_type.empty() || shape_type.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
               "[physics] create body failed: physics_type or shape_type is not explicit\n");
    }
    _added_callback_id = callback_id;
    // An unknown name means the first entry of each list, as an empty one does.
    _body->set_physics_type(_physics_types[physics_type]);
    _body->set_kind(_shape_kinds[shape_type]);
    _body->set_name(entity->get_name());
    _body->set_mass(mass);
    _body->set_friction(friction);
    _body->set_restitution(restitution);
    // Each setup step returns at once unless the body's kind is its own, so exactly one of them
    // builds the shape.
    _setup_primitive_shape(settings);
    _setup_convex_hull(settings);
    _setup_mesh();
    _setup_skeleton(settings);
    // Without a current physics world no Bullet object is made here.
    if (std::shared_ptr<ARPhysicsWorld> world = world_current_physics_world()) {
        _body->create_bt_body(world->get_soft_body_world_info());
    }
}

void PhysicsComponent::_setup_primitive_shape(const MapData& settings) {
    const bool auto_fit = settings.get_int_or("enable_auto_fit", 1) != 0;
    ARPhysicsBody& body = *_body;
    // Kinds up to CONE_Z are the primitives; hulls, meshes and skeletons are built elsewhere.
    if (body.get_kind() > CONE_Z) return;
    // Without auto fit, s stays zero and the fit values below go unused.
    glm::vec3 s(0.0f);
    if (auto_fit) {
        const EntityBox box = get_entity()->calculate_bounds_with_matrix(glm::mat4(1.0f));
        // These are the entity's bounds under an identity matrix, scaled by shape_scale. With half
        // extents (1,2,0.5) and scale 1, a box gets half sizes (1,2,0.5), a sphere radius 2, and
        // CAPSULE_Y radius max(1,0.5)=1 with height 4.
        s = settings.get_float_or("shape_scale", 1.0f) * box.half_extents;
    }
    const float max_xyz = std::max({s.x, s.y, s.z});
    const float max_yz = std::max(s.y, s.z);
    const float max_xz = std::max(s.x, s.z);
    const float max_xy = std::max(s.x, s.y);
    // Per family: the radius and height an auto fit takes along each axis.
    const float fit_radius[3] = {max_yz, max_xz, max_xy};
    const float fit_height[3] = {2 * s.x, 2 * s.y, 2 * s.z};
    const ShapeKind kind = body.get_kind();
    if (kind == BOX) {
        // box_length holds full lengths, so it is halved into the half extents that build_box
        // takes.
        const glm::vec3 half = auto_fit ? s : 0.5f * settings.get_vec3("box_length").to_glm();
        body.build_box(half.x, half.y, half.z);
    } else if (kind == SPHERE) {
        const float radius = auto_fit ? max_xyz : settings.get_float_or("sphere_radius", 1.0f);
        body.build_sphere(radius);
    } else {
        // This relies on the enum holding capsule, cylinder and cone each as X, Y, Z in a row,
        // starting at CAPSULE_X. For CYLINDER_Z, (kind - CAPSULE_X) % 3 = 5 % 3 = 2, the Z axis:
        // the radius is max(s.x,s.y) and the height is 2*s.z.
        const int family = kind <= CAPSULE_Z ? 0 : kind <= CYLINDER_Z ? 1 : 2;
        const int axis = (kind - CAPSULE_X) % 3;
        static const char* const radius_keys[3] = {"capsule_radius", "cylinder_radius", "cone_radius"};
        static const char* const height_keys[3] = {"capsule_height", "cylinder_height", "cone_height"};
        const float radius = auto_fit ? fit_radius[axis] : settings.get_float_or(radius_keys[family], 1.0f);
        const float height = auto_fit ? fit_height[axis] : settings.get_float_or(height_keys[family], 1.0f);
        if (family == 0) body.build_capsule(radius, height);
        if (family == 1) body.build_cylinder(radius, height);
        if (family == 2) body.build_cone(radius, height);
    }
    _apply_center_offset(auto_fit, settings);
}

void PhysicsComponent::_apply_center_offset(bool auto_fit, const MapData& settings) {
    Entity* entity = get_entity();
    const glm::mat4& world = entity->get_world_matrix();
    if (auto_fit) {
        // With auto fit the body sits at the world-space centre of the bounds, and
        // fit_center_offset derives the offset from the world matrix. Otherwise the offset comes
        // from the settings and is carried into world space by the entity's matrix.
        _body->set_position(to_ar(entity->calculate_bounds(false).center));
        _body->fit_center_offset(world);
    } else {
        const ARVec3 offset = settings.get_vec3("center_offset");
        _body->set_center_offset(offset);
        _body->set_position(to_ar(glm::vec3(world * glm::vec4(_body->get_center_offset().to_glm(), 1.0f))));
    }
    _body->set_rotation(to_ar(entity->get_world_rotation()));
    _body->set_scale(to_ar(entity->get_world_scale()));
    // Remembered so that _prepare_body places the body the same way when it is created later.
    _enable_auto_fit = auto_fit;
}

bool PhysicsComponent::_accept_settings(const MapData& settings) const {
    const char* name = get_entity()->get_name().c_str();
    // The first bad key logs its name and the reason, and refuses the whole table.
    auto refuse = [name](const char* key, const char* why) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] create body of %s refused: \"%s\" is %s\n", name, key, why);
        return false;
    };
    for (const NumberKey& entry : k_number_keys) {
        const float value = settings.get_float_or(entry.key, 0.0f);
        if (!std::isfinite(value)) return refuse(entry.key, "not a finite value");
        if (entry.size && value < 0.0f) return refuse(entry.key, "negative");
    }
    for (const NumberKey& entry : k_vector_keys) {
        const ARVec3 value = settings.get_vec3(entry.key);
        if (!is_finite(value)) return refuse(entry.key, "not a finite value");
        if (entry.size && (value.x < 0.0f || value.y < 0.0f || value.z < 0.0f)) return refuse(entry.key, "negative");
    }
    return true;
}

void PhysicsComponent::_setup_convex_hull(const MapData& settings) {
    if (_body->get_kind() != CONVEX_HULL) return;
    // The hull ignores auto fit and is always placed by center_offset. Its parts are gathered
    // under identity, with the entity's world matrix kept as the local transform.
    _body->set_local_transform(get_entity()->get_world_matrix());
    _data_converter->collect_mesh_parts(get_entity(), _body->mesh_parts(), glm::mat4(1.0f));
    // The hull never auto-fits.
    _body->build_convex_hull();
    _apply_center_offset(false, settings);
}

GltfModelSource* PhysicsComponent::find_gltf_render_component() const {
    GltfModelSource* found = nullptr;
    // The walk is depth first and iterative. Children are pushed in reverse so the first child is
    // popped first. found is overwritten on each hit, so the last model in pre-order wins: if the
    // entity has model A and its child has model B, B is returned.
    std::vector<Entity*> pending{get_entity()};
    while (!pending.empty()) {
        Entity* entity = pending.back();
        pending.pop_back();
        if (GltfModelSource* model = EntityPhysicsDataConverter::find_gltf_model(entity)) found = model;
        const std::vector<Entity*> children = entity->get_children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

void PhysicsComponent::_make_render_handler() {
    // The target may be null when the subtree has no glTF model.
    _render_handler = std::make_unique<ARSoftBodyRenderHandler>(find_gltf_render_component());
}

void PhysicsComponent::_setup_mesh() {
    if (_body->get_kind() != MESH) return;
    Entity* entity = get_entity();
    _data_converter->collect_mesh_parts(entity, _body->mesh_parts(), glm::mat4(1.0f));
    // A soft mesh needs the world matrix and a render handler in mesh mode before its shape is
    // built.
    if (_body->is_soft()) {
        _body->set_local_transform(entity->get_world_matrix());
        _make_render_handler();
        _render_handler->set_mesh_mode();
    }
    _body->build_mesh_shape(_body->get_physics_type());
    // A mesh is placed at the entity's origin, not at its bounds centre.
    _body->set_position(to_ar(glm::vec3(entity->get_world_matrix()[3])));
    _body->set_rotation(to_ar(entity->get_world_rotation()));
    _body->set_scale(to_ar(entity->get_world_scale()));
}

void PhysicsComponent::_setup_skeleton(const MapData& settings) {
    if (!_body->is_linear_skeleton() && !_body->is_areal_skeleton()) return;
    Entity* entity = get_entity();
    _body->set_position(to_ar(glm::vec3(entity->get_world_matrix()[3])));
    _body->set_rotation(to_ar(entity->get_world_rotation()));
    _body->set_scale(to_ar(entity->get_world_scale()));
    const std::string root_name = settings.get_string("root_skeleton_name");
    // Rigid bodies have no skeleton shape: they stay at NONE and never enter a world.
    if (!_body->is_soft()) return;
    _body->set_local_transform(entity->get_world_matrix());
    _make_render_handler();
    if (_body->is_linear_skeleton()) {
        _render_handler->set_linear_skeleton_mode();
    } else {
        _render_handler->set_areal_skeleton_mode();
    }
    // A body refused earlier is configured afresh: its joints are converted anew, not appended.
    _body->skeleton() = PhysicsSkeleton();
    // The joints come from the handler's target, the glTF model found in the subtree. With no
    // model, convert_joints does nothing and the skeleton stays empty, yet the shape is still
    // marked ready below.
    _data_converter->convert_joints(_render_handler->get_target(), _body->skeleton(), root_name);
    _render_handler->set_skeleton(_body->skeleton());
    _body->mark_shape_ready();
}

// Runs just before the Bullet body is made in update, because the entity may have moved since
// configure. Rigid kinds are placed by the same rules configure used, and a soft mesh is rebuilt
// from the current world matrix.
void PhysicsComponent::_prepare_body() {
    Entity* entity = get_entity();
    const glm::mat4& world = entity->get_world_matrix();
    if (_body->is_soft()) {
        _body->set_local_transform(world);
        if (_body->is_mesh()) _body->build_mesh_shape(DYNAMIC_SOFT);
        return;
    }
    if (_body->is_mesh()) {
        _body->set_position(to_ar(glm::vec3(world[3])));
    } else if (_enable_auto_fit) {
        _body->set_position(to_ar(entity->calculate_bounds(false).center));
        _body->fit_center_offset(world);
    } else {
        _body->set_position(to_ar(glm::vec3(world * glm::vec4(_body->get_center_offset().to_glm(), 1.0f))));
    }
    _body->set_rotation(to_ar(entity->get_world_rotation()));
    _body->set_scale(to_ar(entity->get_world_scale()));
}

void PhysicsComponent::update(float) {
    if (!_body) return;
    const PhysicsBodyState state = _body->get_state();
    const bool active = is_active() && enabled;
    if (state != IN_WORLD) {
        // A hidden or disabled entity, or a body whose shape is not built yet, does nothing here.
        if (!active || state < SHAPE_READY) return;
        std::shared_ptr<ARPhysicsWorld> world = world_current_physics_world();
        if (state == SHAPE_READY) {
            _prepare_body();
            if (world) _body->create_bt_body(world->get_soft_body_world_info());
        }
        // The state is read again because the creation just above may have advanced it; without a
        // world the body waits for a later update.
        if (_body->get_state() >= BODY_CREATED && world) _enter_world(world);
        return;
    }
    // A body in a world leaves it as soon as the entity is hidden or the component is disabled.
    if (!active) _leave_world();
}

void PhysicsComponent::_enter_world(const std::shared_ptr<ARPhysicsWorld>& world) {
    world->add_physics_component(this);
    world->add_body(_body.get());
    _body->set_state(IN_WORLD);
    _body->set_world(world);
    _world = world;
    ++_added_count;
    // A negative id means no script asked to be told. Otherwise each entry reports its running
    // count, so a second entry passes 2.
    if (_added_callback_id < 0) return;
    if (WorldHost* host = get_world_host()) host->invoke_kept_function(_added_callback_id, _added_count);
}

void PhysicsComponent::_leave_world() {
    std::shared_ptr<ARPhysicsWorld> world = _world.lock();
    // Only the world that was entered can take the body back; if that world is gone, nothing is
    // removed here.
    if (!world) return;
    world->remove_physics_component(this);
    world->remove_body(_body.get());
    _body->reset_after_world_exit();
}

void PhysicsComponent::sync_before_step() {
    if (!_body || _body->get_state() != IN_WORLD || !(is_active() && enabled)) return;
    Entity* entity = get_entity();
    // The entity's world scale is pushed every step, whatever the body's type; a static body gets
    // nothing more.
    _body->set_shape_scale(to_ar(entity->get_world_scale()));
    switch (_body->get_physics_type()) {
        case DYNAMIC:
            _body->apply_pending_dynamics();
            break;
        case KINEMATIC:
            // A kinematic body follows the entity, and the entity is never driven by it.
            _body->set_kinematic_transform(entity->get_world_matrix());
            break;
        case DYNAMIC_SOFT:
            _body->apply_soft_node_forces();
            break;
        default:
            break;
    }
}

void PhysicsComponent::_write_back_pose() {
    Entity* entity = get_entity();
    const glm::vec3 position = _body->get_motion_position();
    const glm::quat rotation = _body->get_motion_rotation();
    // Every component of position and rotation is checked before anything reaches the entity.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                        std::isfinite(rotation.w);
    glm::mat4 matrix(1.0f);
    if (finite && sync_physics_position) {
        // When rotation is not synced, the entity keeps its own rotation in the composed matrix.
        const glm::quat turn = sync_physics_rotation ? rotation : entity->get_world_rotation();
        matrix = _body->compose_entity_matrix(turn, position, entity->get_world_scale());
    }
    if (!finite || !is_finite(matrix)) {
        // The log is written only on the first refusal of a run; a finite pose clears the flag, so
        // a later failure logs again.
        if (!_pose_refused) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] pose of %s is not finite: not written back\n",
                   entity->get_name().c_str());
        }
        _pose_refused = true;
        return;
    }
    _pose_refused = false;
    // Syncing position writes the whole matrix. Syncing only rotation sets just the rotation, and
    // syncing neither writes nothing.
    if (sync_physics_position) {
        entity->set_world_matrix(matrix);
    } else if (sync_physics_rotation) {
        entity->set_world_rotation(rotation);
    }
}

void PhysicsComponent::sync_after_step() {
    if (!_body || _body->get_state() != IN_WORLD || !(is_active() && enabled)) return;
    // Only dynamic bodies drive the entity's pose. Soft bodies update their render handler from
    // the current world matrix, and then contacts and observers are reported.
    if (_body->is_dynamic()) _write_back_pose();
    if (_body->is_soft()) _body->update_soft_render(_render_handler.get(), get_entity()->get_world_matrix());
    _body->report_contacts();
    _body->check_property_observers();
}

}  // namespace ae

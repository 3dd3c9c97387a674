// The node of the 3D world: a named object with components, a world matrix, a parent and the
// flags the render components read. Children hang off the entity's binding component, which owns
// them; a scene's world scene owns the top-level entities. Every frame the world runs three passes
// over the tree (update, render, late), each a fixed sequence of walks defined here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/rendering/geometry/bounding_box.h"
#include "engine/system/world/executor_queue.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class BaseComponent;
class BindingComponent;
class CameraComponent;
class Material;
class TransformComponent;

// The event id of the per-frame script handler.
constexpr int k_entity_event_update = 100;

// The walks of the passes that only some entities take part in, as bits: an entity's script
// handler, its component updates and update callback, its component renders, and its late steps
// (component late updates, screen anchor, billboard, late callback).
enum EntityWalk : unsigned {
    ENTITY_WALK_SCRIPT = 1u,
    ENTITY_WALK_UPDATE = 2u,
    ENTITY_WALK_RENDER = 4u,
    ENTITY_WALK_LATE = 8u,
};
constexpr int k_entity_walk_count = 4;
// Whether any live entity of the process takes part in the walk; while none does, the passes skip
// it, since it would touch every entity of the tree to do nothing.
bool any_entity_takes_part(EntityWalk walk);

// A box as centre and half extents.
struct EntityBox {
    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.0f};
};

class Entity {
public:
    using Callback = std::function<void(Entity*, float)>;

    explicit Entity(const std::string& name);
    // The entity a record describes, with its components and, through a binding record, its
    // subtree. Component elements without a kind are skipped.
    explicit Entity(cproto::EntityData::Reader record);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Components. add_component needs a running engine (its factories): without one it logs and
    // gives null. A second component of a cached kind takes over the cache; the first stays listed.
    // A type id outside the component kinds, or an entity holding k_max_components already, gives
    // null with a log line (the cap once per entity): scripts may add components in a loop, and
    // the script VM's memory limit does not see the world's.
    static constexpr std::size_t k_max_components = 64;
    BaseComponent* add_component(int type_id);
    // Releases and deletes the first listed component equal to `component`; clears every cache
    // slot that holds the pointer whether or not it was listed here.
    void remove_component(BaseComponent* component);
    // Enters an attached component in its kind's cache and tells it it has joined.
    void cache_component(BaseComponent* component);
    // The first listed component of the kind.
    BaseComponent* find_component(int type_id) const;
    const std::vector<BaseComponent*>& get_components() const { return _components; }
    TransformComponent* get_transform() const { return _transform; }
    CameraComponent* get_camera() const { return _camera; }
    BindingComponent* get_binding() const { return _binding; }
    BaseComponent* get_hud() const { return _hud; }
    // The binding component, made first when missing (null without a running engine).
    BindingComponent* ensure_binding();
    // The binding children, or an empty list.
    std::vector<Entity*> get_children() const;

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    Entity* get_parent() const { return _parent; }
    void set_parent(Entity* parent) { _parent = parent; }

    bool is_visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    bool is_transparent() const { return _transparent; }
    void set_transparent(bool transparent) { _transparent = transparent; }
    bool get_record_flag() const { return _record_flag; }
    void set_record_flag(bool record) { _record_flag = record; }
    bool is_touchable() const { return _touchable; }
    void set_touchable(bool touchable) { _touchable = touchable; }
    bool get_cast_shadow() const { return _cast_shadow; }
    void set_cast_shadow(bool cast) { _cast_shadow = cast; }
    bool get_receive_shadow() const { return _receive_shadow; }
    void set_receive_shadow(bool receive) { _receive_shadow = receive; }
    bool get_balance_out_imu() const { return _balance_out_imu; }
    bool get_render_sort() const { return _render_sort; }
    // These two reach the whole subtree.
    void set_balance_out_imu(bool balance);
    void set_render_sort(bool sort);
    int get_node_kind() const { return _node_kind; }
    void set_node_kind(int kind) { _node_kind = kind; }
    int get_billboard_kind() const { return _billboard_kind; }
    void set_billboard_kind(int kind);
    // The colour the subtree's drawings are multiplied by (a fade writes its alpha).
    const glm::vec4& get_color_factor() const { return _color_factor; }
    void set_color_factor(const glm::vec4& factor);

    // Cameras and lights keep their own transform as their world transform.
    bool ignore_parent = false;
    bool detach_parent_translate = false;
    bool detach_parent_rotate = false;
    bool detach_parent_scale = false;

    void set_update_callback(Callback callback);
    void set_late_update_callback(Callback callback);
    // Script handlers by event id; -1 stands for none.
    void set_event_handler(int event_id, int function_id);
    // -1 when none is set.
    int get_event_handler(int event_id) const;

    // Weak references for script objects: expire once the entity is marked removed.
    std::weak_ptr<Entity> get_weak_ptr();
    // Marks the subtree removed: the passes skip it from now on and weak references expire; the
    // owner deletes it later.
    void mark_removed();
    bool is_removed() const { return _removed; }

    // Children first, then this entity.
    void pause();
    void resume();
    void reset();

    // Executors are reached by id only: the queue deletes one when it ends, so nothing outside it
    // keeps a pointer across frames.
    ExecutorQueue& get_executors() { return _executors; }
    BaseExecutor* get_executor(uint32_t id) const { return _executors.find(id); }
    void pause_executor(uint32_t id) { _executors.pause(id); }
    void resume_executor(uint32_t id) { _executors.resume(id); }
    void finish_executor(uint32_t id) { _executors.finish(id); }

    // Writes the name, the flags and every component's record (the subtree through the binding).
    void save(cproto::EntityData::Builder record);

    // World matrix and transforms.
    const glm::mat4& get_world_matrix() const { return _world_matrix; }
    // Stores the world matrix and computes the transform component's values back from it.
    void set_world_matrix(const glm::mat4& matrix);
    void set_world_position(const glm::vec3& position);
    glm::quat get_world_rotation() const;
    glm::vec3 get_world_scale() const;
    void set_world_rotation(const glm::quat& rotation);
    void set_world_scale(const glm::vec3& scale);
    glm::vec3 get_local_position() const;
    // The transform components of the subtree back to their initial values; cameras and lights
    // (ignore_parent) keep theirs.
    void reset_transform();

    // The per-frame steps; the passes of the world scene call them over the tree. `rate` is 1 / the
    // frame's milliseconds.
    void update_transform(float rate);
    void update_executors(float rate);
    void update_script(float rate);
    void update_components(float rate);
    void render_components(float rate);
    void late_update(float rate);

    // Screen anchor: pass C keeps this entity on screen where the anchor entity projects.
    void set_screen_anchor(Entity* anchor, bool use_offset, const glm::vec3& offset, bool orient,
                           const glm::vec3& direction);
    void clear_screen_anchor();
    Entity* get_screen_anchor() const { return _anchor; }
    bool has_anchor_offset() const { return _anchor_offset; }
    const glm::vec3& get_anchor_offset() const { return _anchor_offset_value; }
    bool has_anchor_direction() const { return _anchor_orient; }
    const glm::vec3& get_anchor_direction() const { return _anchor_direction; }
    bool has_update_callback() const { return bool(_update_callback); }
    bool has_late_update_callback() const { return bool(_late_update_callback); }
    // The HUD's screen position, as ratios of the screen or, without `in_ratio`, in pixels of the
    // application's screen. Nothing without a HUD component or, for pixels, without a screen size.
    void set_hud_position(bool in_ratio, float x, float y);

    // Queries over the subtree.
    Entity* find_entity_by_name(const std::string& name);
    bool is_visible_in_hierarchy() const;
    // True when this entity or an ancestor carries a HUD component.
    bool is_under_hud() const;
    const EntityBox& calculate_bounds(bool local);
    EntityBox calculate_bounds_with_matrix(const glm::mat4& matrix);
    const BoundingBox& update_bounding_box();
    const BoundingBox& get_bounding_box() const { return _bounding_box; }
    // The colour factor of this entity's first mesh render component and of every descendant's.
    void set_color_factor(float r, float g, float b, float a);
    // For kind 6 (mesh render) only: the first such component gets a new default material; with
    // `recursive` every descendant's does too. Other kinds change nothing.
    void set_component_default_material(int kind, bool recursive);
    // The direct-GL material of the first mesh render component; null without one.
    std::shared_ptr<Material> get_mesh_gl_material() const;
    Entity* mark_guidance_target(const std::string& name);
    Entity* find_guidance_target();
    bool is_guidance_marked() const { return _guidance_mark; }
    const std::string& get_guidance_target_name() const { return _guidance_target_name; }

    // Interaction values, kept by entity name.
    void set_touch_zone_radius(float radius);
    float get_touch_zone_radius() const;
    void set_min_scale(float scale);
    float get_min_scale() const;
    void set_max_scale(float scale);
    float get_max_scale() const;

private:
    friend class TransformComponent;

    // Makes the component's kind cache point at it (kinds 0, 1, 3, 9).
    void _enter_cache(BaseComponent* component);
    // Clears every cache slot holding the pointer, so no later step reads a deleted component.
    void _forget_cache(BaseComponent* component);
    void _release_components();
    void _refresh_component_steps();
    // Recounts the walks this entity takes part in after anything they depend on changed.
    void _refresh_walks();
    void _set_walks(unsigned walks);
    // Over the child list as it was when the walk began: a step may add or remove children while
    // the walk runs. The children are separate heap blocks, so a walk over many of them waits on
    // memory more than it computes: each child is asked for a few steps before its turn.
    template <class F>
    void _for_each_child(F&& f) const {
        if (!_binding) return;
        const std::shared_ptr<const std::vector<Entity*>> children = _binding_children();
        const std::vector<Entity*>& list = *children;
        const size_t count = list.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + k_prefetch_distance < count) list[i + k_prefetch_distance]->_prefetch();
            f(list[i]);
        }
    }
    static constexpr size_t k_prefetch_distance = 4;
    // Asks the memory system for what a walk reads first: this entity's leading fields and world
    // matrix. A hint only; it changes nothing.
    void _prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&_world_matrix);
    }
    std::shared_ptr<const std::vector<Entity*>> _binding_children() const;
    void _follow_screen_anchor();
    void _apply_billboard();
    void _set_local_rotation_from(const glm::quat& rotation);
    void _collect_bounds(Entity* start, bool local, const glm::mat4* matrix, EntityBox& box, bool& found);

    // What the per-frame walks read comes first, so that a walk over many entities touches few
    // cache lines of each; what only queries, saving and set-up read follows.
    bool _removed = false;
    bool _visible = true;
    bool _transparent = false;
    bool _record_flag = false;
    int _billboard_kind = 0;
    unsigned _component_steps = 0;  // the ComponentStep bits of _components, together
    unsigned _walks = 0;            // the EntityWalk bits this entity is counted in
    Entity* _parent = nullptr;
    TransformComponent* _transform = nullptr;
    BindingComponent* _binding = nullptr;
    std::vector<BaseComponent*> _components;
    Entity* _anchor = nullptr;
    glm::mat4 _world_matrix{1.0f};
    Callback _update_callback;
    Callback _late_update_callback;
    std::map<int, int> _event_handlers;
    ExecutorQueue _executors;

    std::string _name;
    std::string _guidance_target_name;
    int _node_kind = 0;
    CameraComponent* _camera = nullptr;
    BaseComponent* _hud = nullptr;
    glm::vec4 _color_factor{1.0f};
    bool _touchable = false;
    bool _balance_out_imu = false;
    bool _cast_shadow = true;
    bool _receive_shadow = true;
    bool _guidance_mark = false;
    bool _render_sort = true;
    bool _anchor_orient = false;
    bool _anchor_offset = false;
    bool _component_cap_logged = false;
    EntityBox _world_bounds;
    EntityBox _local_bounds;
    BoundingBox _bounding_box;
    std::shared_ptr<Entity> _self;
    glm::vec3 _anchor_direction{0.0f};
    glm::vec3 _anchor_offset_value{0.0f};
};

// Milliseconds of a frame from its rate: floor(1 / rate) in single precision (33 for 33 ms, but
// 6 for 7 ms); the executors, the script handler and the camera transition all step by it.
int frame_milliseconds(float rate);

// The axis-aligned box around the eight corners of `box` moved by `matrix`.
EntityBox transform_box(const glm::mat4& matrix, const EntityBox& box);

}  // namespace ae

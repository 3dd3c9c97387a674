// The script scene: the scene object that scripts and the application's scene callbacks work on.
// It is at once a script node (its key-value properties, and the owner of the node wrappers it
// hands out for its entities) and a world scene. It is owned by the scene list of its application.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/input/input_controller.h"
#include "engine/loader/scene_load_target.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/remove_entity_runnable.h"
#include "engine/warpper/state_machine.h"

namespace ae {

class ARCamera;
class ARPhysicsWorld;
class Batch;
class ARVec3;
class SceneLoader;
class TouchEvent;

// Offscreen guidance states whose handlers a scene keeps.
enum GuidanceState : int {
    GUIDANCE_SHOW_BUTTON = 11,
    GUIDANCE_HIDE_BUTTON = 12,
};

class ARScene : public ARNode, public Scene, public SceneLoadTarget {
public:
    ARScene();
    // Cancels its batches, waiting for a running batch load to let go of the scene, before the
    // loader goes; deletes the detached and the pending entities and wrappers with itself.
    ~ARScene() override;

    // The scene's own keys: "name", "visible" and the groups "interaction", "offscreen_guidance"
    // and "batch_load". The node keys stay declared but do nothing on a scene.
    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    void pause() override;
    // Also lets the next `set_visible(true)` announce the scene again, until the next frame.
    void resume() override;
    // Hides `previous` and, when it was visible, shows this scene in its place.
    void take_over(Scene* previous) override;

    // What a scene load fills.
    Scene& get_world() override { return *this; }
    void set_full_path(const std::string& path) override { _full_path = path; }
    const std::string& get_full_path() const { return _full_path; }
    void apply_settings(const SceneFileSettings& settings) override;
    const SceneFileSettings& get_file_settings() const { return _file_settings; }
    void add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) override;
    // The descriptions of the loaded nodes, also the templates clones are built from.
    void add_node_description(const std::shared_ptr<NodeInitialData>& node) override {
        _node_descriptions.push_back(node);
    }
    const std::vector<std::shared_ptr<NodeInitialData>>& get_node_descriptions() const { return _node_descriptions; }
    void set_default_look_at(const glm::mat4& camera_transform) override {
        _default_look_at = camera_transform;
        _has_default_look_at = true;
    }
    // The batches that nodes filed under batch numbers made, in the order their numbers came.
    const std::vector<std::shared_ptr<Batch>>& get_batches() const { return _batches; }
    Batch* get_batch(int number) const;
    // The batch the last `load_batch` of a known id started; 0 before any.
    int get_current_batch_id() const { return _current_batch_id; }
    // Starts the batch of that number (false when the scene has none); the callbacks get its
    // result and its progress, on the threads the batch reports on.
    bool load_batch(int number, std::function<void(int)> on_result, std::function<void(int)> on_progress);
    // The batch holding the node marked as off-screen guidance target (a later batch wins), or -1.
    void initialize_offscreen_guidance();
    int get_guidance_batch() const { return _guidance_batch; }
    void update_guidance_target_from_batch() override;
    // The name of the guidance target a batch brought, empty until one did.
    const std::string& get_guidance_target_name() const { return _guidance_target_name; }
    void finish_load() override { initialize_offscreen_guidance(); }

    // The scene keeps the loader that loaded it (replacing one it held) for later node building.
    void set_loader(std::unique_ptr<SceneLoader> loader);
    SceneLoader* get_loader() const { return _loader.get(); }
    std::shared_ptr<SceneLoader> get_loader_reference() const override { return _loader; }

    const std::string& get_scene_name() const { return _scene_name; }
    void set_scene_name(const std::string& name) { _scene_name = name; }

    // Reported with the case-loaded message.
    bool get_show_immediately() const { return _show_immediately; }
    void set_show_immediately(bool show) { _show_immediately = show; }
    bool get_imu_relay_ctrl_when_track_lost() const { return _imu_relay_ctrl_when_track_lost; }
    void set_if_imu_relay_ctrl_when_track_lost(bool relay) { _imu_relay_ctrl_when_track_lost = relay; }

    bool is_visible() const { return _visible; }
    // A change of visibility is reported to the platform: 201 shown, 202 hidden; showing a visible
    // scene announces it again only in the frame after a resume. Reaches every top-level entity.
    void set_visible(bool visible);
    // The same without the change messages.
    void set_visible_silently(bool visible);

    // Enables the named entity's camera in place of the active one; logs when there is no such
    // entity or it has no camera.
    void activite_camera_by_name(const std::string& name);
    // The active camera's view; animated, it moves there over 200 ms. Nothing without a camera.
    void set_camera_view(const glm::mat4& view, bool animated);

    // Message 11: the nine disable switches of the scene's user-interaction record.
    void send_interaction_config() const;
    // Stores the switch (an unknown name is logged and changes nothing); the switches are then
    // sent, unless the option is one of the two the engine alone reads.
    void set_user_interaction_config(const std::string& option, bool value);
    // Written without telling the platform: only the engine reads it.
    void set_enable_touch_zone(bool enabled) { get_user_interaction_config().enable_touch_zone = enabled ? 1 : 0; }
    bool get_enable_touch_zone() const { return get_user_interaction_config().enable_touch_zone != 0; }
    // The distance band of the plane-move model, switched on; nothing without that model.
    void set_slam_move_limits(float min, float max);
    // A touch picks an entity (with the active camera's view at that moment) or lets it go. The
    // entity is held weakly: one removed while followed is simply dropped.
    void set_accompany_target(bool picked, Entity* entity, const glm::mat4& view);
    // The input side's entry, reached through the world scene.
    void set_accompany_entity(bool on, Entity* entity, const glm::mat4& view) override {
        set_accompany_target(on, entity, view);
    }
    // Each frame while picked: moves the entity with the camera, in space or, for a plane move,
    // to where its carried place projects on the move plane.
    void update_accompany();
    bool is_accompanying() const { return _accompany_active; }
    Entity* get_accompany_entity() const { return _accompany_entity.lock().get(); }

    // Stops the scene's loader and any model file being read at their next check.
    void cancel_loading();

    bool get_offscreen_guidance_enabled() const { return _offscreen_guidance_enabled; }
    bool is_guidance_shown() const { return _guidance_shown; }
    bool is_guidance_working() const { return _guidance_working; }
    void set_guidance_working(bool working) { _guidance_working = working; }
    void set_guidance_handler(GuidanceState state, int handle) { _guidance_handlers[state] = handle; }
    // -1 when none is set.
    int get_guidance_handler(GuidanceState state) const;

    InputController* get_input_controller() override { return &_input_controller; }

    // The script node of the named entity; "camera_entity" falls back to the first enabled
    // perspective camera's entity. Logs and gives null when there is no such entity.
    ARNode* node_with_name(const std::string& name);
    // As above, but the scene's placeholder (an empty node) in place of null.
    ARNode* get_node_by_name(const std::string& name);
    ARNode* get_root_node() { return node_for_entity(get_root_entity()); }
    // The world scene's entity of that name, else the first of the detached entities' subtrees.
    Entity* find_scene_entity(const std::string& name) const;
    // An invisible detached entity named by the config's "name"; null (logged) when the world
    // scene already has that name.
    ARNode* create_empty_node(const MapData* config);
    // A detached copy of the named world-scene entity, built again from its node template and
    // given the source's state; null (logged) without such an entity or template.
    ARNode* clone_node(const std::string& name, const std::string& new_name);
    // Takes the named world-scene entity out of the scene at once: its subtree's components leave
    // their systems, every node wrapper of it is orphaned, and the entities are deleted later by a
    // job on the IO thread. A detached entity's name changes nothing.
    void remove_node_by_name(const std::string& name);
    // Run by the frame before the update, outside any script handler: destroys the wrappers of
    // removed entities and, unless the previous job is still pending, hands the removed entities
    // to a new deletion job.
    void flush_pending_removals();
    // Every transform of the root entity's subtree back to its initial value.
    void reset_root_transforms();

    // The first enabled perspective camera's node, or null.
    ARCamera* get_active_camera();
    // The world point under the window point (x, y) at `depth` beyond the near plane, as the
    // active camera unprojects it; (0, 0, 0) without a camera.
    ARVec3 unproject(float x, float y, float depth);
    // Where the world point lands in the window, as fractions of its width and height (z 0);
    // (0, 0, 0) without a camera or before the window has a size.
    ARVec3 project(float x, float y, float z);
    // Degrees above the horizon of the active camera's viewing direction; 0 without a camera or
    // when it looks straight up or down.
    float get_camera_pitch_angle();

    // The per-frame steps the 3D engine runs on the current scene besides the world scene's
    // passes: `update` (the frame's milliseconds) before them, `late_update` after.
    void update(int milliseconds);
    void late_update();
    void after_update() { _just_resumed = false; }
    // The script function run by every frame's update with the milliseconds; -1 for none.
    void set_update_handler(int function_id) { _named_handlers["update"] = function_id; }
    // The script handle called for a scene event (9, 2, 11 touches; 200, 201 batches); -1 none.
    void set_event_handler(int event, int handle) { _event_handlers[event] = handle; }
    // A touch on the scene itself (none of its entities) reaches the handle kept for its event,
    // with (event, x, y); `moved` (its end after a drag) also tells the platform "scene_move".
    // Without a handle for the event neither happens.
    void dispatch_scene_event(const TouchEvent* touch, bool moved);
    // The input side's entry: the touch controller's `notify` is the end of a drag.
    void dispatch_scene_event(const TouchEvent* touch, int* /*state*/, bool notify) override {
        dispatch_scene_event(touch, notify);
    }
    // Starts the batch of that id, reporting to the handles of events 200 and 201 on the render
    // thread; an unknown id changes nothing.
    void load_batch(int id);
    // Every batch, in ascending order of id.
    void load_all_batch();
    // Physics: the scene owns its world. Creating it again keeps the first world and its gravity;
    // the frame steps and draws only the current scene's.
    void create_physics_world(const ARVec3& gravity);
    ARPhysicsWorld* get_physics_world() const { return _physics_world.get(); }
    const std::shared_ptr<ARPhysicsWorld>& get_physics_world_reference() const { return _physics_world; }
    void step_physics(float milliseconds);
    void draw_physics_debug();

    // Entities removed and node wrappers orphaned, waiting for the next flush.
    size_t get_pending_entity_count() const { return _pending_entities.size(); }
    size_t get_pending_node_count() const { return _pending_nodes.size(); }
    const std::shared_ptr<RemoveEntityRunnable>& get_removal_job() const { return _removal_runnable; }

private:
    // Orphans the node wrappers of the entity's subtree and takes them for the next flush.
    void release_node_wrappers(Entity* entity);
    void apply_visibility(bool visible, bool announce_change);

    std::map<int, int> _event_handlers;
    bool _accompany_active = false;
    std::weak_ptr<Entity> _accompany_entity;
    glm::mat4 _accompany_view{1.0f};
    std::map<std::string, int> _named_handlers{{"update", -1}};
    bool _offscreen_guidance_enabled = false;
    bool _guidance_shown = false;
    int _current_batch_id = 0;
    bool _just_resumed = false;
    std::vector<std::unique_ptr<Entity>> _pending_entities;
    std::vector<std::unique_ptr<ARNode>> _pending_nodes;
    std::shared_ptr<RemoveEntityRunnable> _removal_runnable;
    std::string _scene_name;
    bool _show_immediately = true;
    bool _imu_relay_ctrl_when_track_lost = false;
    bool _visible = false;
    std::string _full_path;
    SceneFileSettings _file_settings;
    std::vector<std::shared_ptr<NodeInitialData>> _node_descriptions;
    std::vector<std::shared_ptr<Batch>> _batches;
    int _guidance_batch = -1;
    std::string _guidance_target_name;
    glm::mat4 _default_look_at{1.0f};
    bool _has_default_look_at = false;
    // Shared with a batch load that is running when the scene goes.
    std::shared_ptr<SceneLoader> _loader;
    bool _guidance_working = false;
    std::map<int, int> _guidance_handlers;
    InputController _input_controller{this};
    std::shared_ptr<ARPhysicsWorld> _physics_world;

public:
    // Entities a script took out of the tree (`ARNode::remove_sub_node`): the scene owns them
    // until a script hangs them somewhere again, or deletes them with itself.
    void keep_detached_entity(Entity* entity);
    // Hands the entity back to the caller; false when it is not kept here.
    bool take_detached_entity(Entity* entity);

private:
    std::vector<std::unique_ptr<Entity>> _detached_entities;

public:
    // Off-screen guidance. Switching on builds the quad when there is none (it is held weakly: a
    // script may remove it by name) and resolves the target; switching off hides the quad and
    // posts "hide". Each frame while on, working and with a target, `update_offscreen_guidance`
    // posts "show" or "hide" and places the quad on the edge of the orthographic view towards the
    // target. Without a perspective camera it posts nothing.
    void init_offscreen_fsm();
    void set_show_offscreen_guidance(bool enabled);
    // Marks the named entity of the root's subtree as target; an unknown name is logged and keeps
    // the target there was.
    void set_offscreen_guidance_target(const std::string& name);
    // The marked entity, else the root while no batch is expected to bring one.
    void refresh_offscreen_guidance_target();
    // The same, only while a guidance batch is recorded and no target is held.
    void retry_offscreen_guidance_target();
    void build_offscreen_guidance_entity();
    void update_offscreen_guidance(int milliseconds);
    // 11 (show) or 12 (hide): the machine calls the handler of the state it enters on a change.
    void post_offscreen_guidance_event(int event);
    void call_offscreen_guidance_handler(int state);
    Entity* get_guidance_target() const;
    Entity* get_guidance_entity() const;
    const EntityBox& get_guidance_target_box() const { return _guidance_target_box; }
    const StateMachine& get_guidance_machine() const { return _guidance_machine; }

    // The line the quad's centre runs along, in orthographic view units, and the unit directions
    // of its corners: left-top, right-top, left-bottom, right-bottom.
    struct GuidanceRect {
        float top = 0.0f;
        float bottom = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        glm::vec2 corner_dirs[4]{};
        bool degenerate = true;
    };
    const GuidanceRect& get_guidance_rect() const { return _guidance_rect; }

private:
    void hold_guidance_target(Entity* entity);
    void resolve_offscreen_guidance_target();
    // `eye` is the target's centre in the camera's eye space.
    void place_guidance_quad(const glm::vec4& eye, Entity* quad);

    StateMachine _guidance_machine{StateMachine::State()};
    std::weak_ptr<Entity> _guidance_target;
    // Set while a target is held, so that one whose reference has expired is told from none.
    bool _guidance_has_target = false;
    EntityBox _guidance_target_box;
    int _guidance_timer_ms = 301;
    std::weak_ptr<Entity> _guidance_entity;
    GuidanceRect _guidance_rect;
};

}  // namespace ae

// The script scene: the scene object that scripts and the application's scene callbacks work on.
// It is owned by the scene list of its application.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/input/input_controller.h"
#include "engine/loader/scene_load_target.h"
#include "engine/system/world/scene.h"
#include "engine/warpper/scene_nodes.h"

namespace ae {

class ARPhysicsWorld;
class Batch;
class ARVec3;
class SceneLoader;

// Offscreen guidance states whose handlers a scene keeps.
enum GuidanceState : int {
    GUIDANCE_SHOW_BUTTON = 11,
    GUIDANCE_HIDE_BUTTON = 12,
};

class ARScene : public Scene, public SceneLoadTarget {
public:
    ARScene();
    // Cancels its batches, waiting for a running batch load to let go of the scene, before the
    // loader goes.
    ~ARScene() override;

    // What a scene load fills.
    Scene& get_world() override { return *this; }
    void set_full_path(const std::string& path) override { _full_path = path; }
    const std::string& get_full_path() const { return _full_path; }
    void apply_settings(const SceneFileSettings& settings) override;
    const SceneFileSettings& get_file_settings() const { return _file_settings; }
    void add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) override;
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
    // A change of visibility is reported to the platform: 201 shown, 202 hidden.
    void set_visible(bool visible);
    void set_visible_silently(bool visible) { _visible = visible; }

    void activite_camera_by_name(const std::string& name) { _active_camera = name; }
    const std::string& get_active_camera_name() const { return _active_camera; }
    void set_camera_view(const glm::mat4& view, bool animated);
    const glm::mat4& get_camera_view() const { return _camera_view; }
    // Back to the view the scene started with.
    void reset_camera_view(bool animated) { set_camera_view(_initial_camera_view, animated); }

    // Message 11 with the interaction switches, each 0 or 1.
    // Message 11: the nine disable switches of the scene's user-interaction record.
    void send_interaction_config() const;
    // Stores the switch; every option but the two the engine alone reads is then sent.
    void change_user_interaction(const std::string& option, int value);

    // Stops the scene's loader and any model file being read at their next check.
    void cancel_loading();

    bool is_guidance_working() const { return _guidance_working; }
    void set_guidance_working(bool working) { _guidance_working = working; }
    void set_guidance_handler(GuidanceState state, int handle) { _guidance_handlers[state] = handle; }
    // -1 when none is set.
    int get_guidance_handler(GuidanceState state) const;

    InputController* get_input_controller() override { return &_input_controller; }

    // The script node of the named entity; "camera_entity" falls back to the first enabled
    // perspective camera's entity. Logs and gives null when there is no such entity.
    ARNode* node_with_name(const std::string& name);

    // The per-frame steps the 3D engine runs on the current scene besides the world scene's
    // passes, with the frame's milliseconds.
    void update(int n) { _last_update_step = n; }
    void post_update(int n) { _last_post_update_step = n; }
    // Physics: the scene owns its world. Creating it again keeps the first world and its gravity;
    // the frame steps and draws only the current scene's.
    void create_physics_world(const ARVec3& gravity);
    ARPhysicsWorld* get_physics_world() const { return _physics_world.get(); }
    const std::shared_ptr<ARPhysicsWorld>& get_physics_world_reference() const { return _physics_world; }
    void step_physics(float milliseconds);
    void draw_physics_debug();
    void hand_over_pending_nodes() {}
    int get_last_update_step() const { return _last_update_step; }
    int get_last_post_update_step() const { return _last_post_update_step; }

    // Scene events of touches: 9 a touch begins, 2 it moves, 11 it ends. The script function
    // kept for the event gets (event, x, y); -1 removes the handler.
    void set_scene_event_handler(int event, int function_id);
    void dispatch_scene_event(const TouchEvent* event, int* state, bool notify) override;
    // Held weakly: an entity removed while it follows the camera is simply dropped.
    void set_accompany_entity(bool on, Entity* entity, const glm::mat4& view) override;
    bool is_accompanying() const { return _accompany; }
    Entity* get_accompany_entity() const { return _accompany_entity.lock().get(); }
    const glm::mat4& get_accompany_view() const { return _accompany_view; }

private:
    std::string _scene_name;
    bool _show_immediately = true;
    bool _imu_relay_ctrl_when_track_lost = false;
    bool _visible = false;
    std::string _active_camera;
    glm::mat4 _initial_camera_view{1.0f};
    glm::mat4 _camera_view{1.0f};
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
    SceneNodes _nodes;
    int _last_update_step = -1;
    int _last_post_update_step = -1;
    std::shared_ptr<ARPhysicsWorld> _physics_world;
    std::map<int, int> _scene_event_handlers;
    bool _accompany = false;
    std::weak_ptr<Entity> _accompany_entity;
    glm::mat4 _accompany_view{1.0f};

public:
    // Entities a script took out of the tree (`ARNode::remove_sub_node`): the scene owns them
    // until a script hangs them somewhere again, or deletes them with itself.
    void keep_detached_entity(Entity* entity);
    // Hands the entity back to the caller; false when it is not kept here.
    bool take_detached_entity(Entity* entity);

private:
    std::vector<std::unique_ptr<Entity>> _detached_entities;
};

}  // namespace ae

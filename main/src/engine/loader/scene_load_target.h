// The scene a load fills. The script scene sits above the loaders, so it implements this and the
// loader never sees it: the world scene to build in, the fields a scene file sets, where deferred
// nodes and the descriptions kept for cloning go, and what a finished load still needs.
#pragma once

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

class InputController;
class NodeInitialData;
class Scene;
class SceneLoader;

struct SceneFileSettings {
    std::string name;
    std::string id;
    bool virtual_color = false;
    bool show_immediately = false;
    bool imu_relay_when_track_lost = false;
    bool has_size = false;
    int width = 0;
    int height = 0;
    bool show_offscreen_guidance = false;
};

class SceneLoadTarget {
public:
    virtual ~SceneLoadTarget() = default;
    virtual Scene& get_world() = 0;
    virtual void set_full_path(const std::string& path) = 0;
    virtual void apply_settings(const SceneFileSettings& settings) = 0;
    // A batch number of 1 or more files the node under that batch; in every case its children
    // with batch numbers of their own are filed under theirs, with the node as parent.
    virtual void add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) = 0;
    // Kept for cloning.
    virtual void add_node_description(const std::shared_ptr<NodeInitialData>& node) = 0;
    // The scene file's default look-at, already inverted to a camera transform.
    virtual void set_default_look_at(const glm::mat4& camera_transform) = 0;
    // Where the scene's buttons and joysticks go; without one they are built as drawn nodes alone.
    virtual InputController* get_input_controller() { return nullptr; }
    // The loader the scene keeps for its batches, shared with a load that is running; may be empty.
    virtual std::shared_ptr<SceneLoader> get_loader_reference() const { return nullptr; }
    // A batch attached its nodes: the off-screen guidance target may be among them.
    virtual void update_guidance_target_from_batch() {}
    // The end of an uncancelled load: off-screen guidance set-up.
    virtual void finish_load() {}
};

}  // namespace ae

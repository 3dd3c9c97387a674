// One scene load: the case's common configuration, then the scene file (chosen by quality grade),
// its settings and its node list, lights first, into a new scene. Kept by its scene afterwards:
// batches, cloning and joysticks build nodes through it, and its cancel flag stops them all.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/loader/loading_progress.h"
#include "engine/loader/scene_load_target.h"

namespace ae {

class Entity;

// The shadow-map shader path a case's common configuration may replace.
extern std::string g_shadow_map_shader_path;

class SceneLoader {
public:
    using SceneFactory = std::function<std::unique_ptr<SceneLoadTarget>()>;

    explicit SceneLoader(SceneFactory factory);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Both names relative to the case folder. Null for an empty or out-of-case name, a missing or
    // unparsable scene file, and a load cancelled before the scene file was read.
    std::unique_ptr<SceneLoadTarget> load_scene(const std::string& scene_file, const std::string& common_file);

    void set_progress_callback(std::function<void(int)> callback);
    void set_status_callback(std::function<void(LoadingStatus, int)> callback);
    void report_status(LoadingStatus status, int value);
    const LoadingProgress* get_progress() const { return _progress.get(); }

    // Completes the description and builds it; reports node_built with its type weight when an
    // entity results. Null above type 23. The caller attaches the entity.
    Entity* build_node(const std::shared_ptr<NodeInitialData>& node, SceneLoadTarget& scene);
    // The builder alone, for descriptions already complete (cloning).
    Entity* build_node_quiet(const std::shared_ptr<NodeInitialData>& node, SceneLoadTarget& scene);

    static int node_weight(int type);
    // The renderer's uniform type of a "customShaderList" uniform's word: "sampler" 0, "vec4" 2,
    // "mat3" 3, "mat4" 4, any other 5 (which no database accepts).
    static int uniform_type_code(const char* word);
    static int subtree_weight(const std::shared_ptr<NodeInitialData>& node);

    const std::string& get_pod_shader_path() const { return _pod_shader_path; }
    const std::string& get_no_bone_pod_shader_path() const { return _no_bone_pod_shader_path; }

    // Set once from other threads, never cleared; polled without a lock.
    std::atomic<bool> cancelled{false};

private:
    void read_common_config(const std::string& common_file);
    std::string choose_scene_file(const std::string& scene_file) const;
    void read_settings(const cJSON* root, SceneLoadTarget& scene);
    void read_user_interaction(const cJSON* root, SceneLoadTarget& scene);
    void load_node_list(cJSON* root, SceneLoadTarget& scene);
    void read_look_at(const cJSON* root, SceneLoadTarget& scene);

    SceneFactory _factory;
    std::unique_ptr<LoadingProgress> _progress;
    std::function<void(LoadingStatus, int)> _status_callback;
    std::string _pod_shader_path;
    std::string _no_bone_pod_shader_path;
};

}  // namespace ae

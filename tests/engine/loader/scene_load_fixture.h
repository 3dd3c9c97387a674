// A scene for the loader's tests: a world scene under a world host with real component factories,
// recording what the loader hands the script scene; and a case folder the test writes files into.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <capnp/message.h>

#include "engine/input/input_controller.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_settings_message.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_traits_table.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"
#include "support/test_support.h"

namespace ae::test {

// World host giving loaded scenes real component factories, a render queue, a 360x640 screen and a
// pod model cache the tests can inspect; it reports no current scene and script calls do nothing.
class LoaderWorldHost : public WorldHost {
public:
    // The host creates the traits table here and destroys it in its destructor, so the table lives
    // exactly as long as the host.
    LoaderWorldHost() : _traits(create_component_traits_table()) {}
    ~LoaderWorldHost() override { destroy_component_traits_table(_traits); }
    ComponentTraitsTable get_component_traits() override { return _traits; }
    RenderQueue* get_render_queue() override { return &_queue; }
    int get_screen_width() override { return screen_width; }
    int get_screen_height() override { return screen_height; }
    Scene* get_current_scene() override { return nullptr; }
    void invoke_script_function(int, int) override {}
    capnp::MallocMessageBuilder* get_render_settings() override { return _settings.get(); }
    PodModelCache* get_pod_model_cache() override { return &models; }

    // Public so tests can read what the loader cached; the pod tests show it keyed by the model's
    // full path.
    PodModelCache models;

    // Plain public fields, so a test can change the screen size the loader reads.
    int screen_width = 360;
    int screen_height = 640;

private:
    ComponentTraitsTable _traits;
    RenderQueue _queue;
    // Built once per host and handed out by pointer, so every call sees the same message.
    std::unique_ptr<capnp::MallocMessageBuilder> _settings = make_render_settings_message();
};

// Both the world scene and the loader's target: get_world returns itself, so entities land in this
// scene while the other hooks only record their arguments for the tests.
class RecordingScene : public Scene, public SceneLoadTarget {
public:
    Scene& get_world() override { return *this; }
    void set_full_path(const std::string& path) override { full_path = path; }
    void apply_settings(const SceneFileSettings& values) override { settings = values; }
    void add_node_to_batch(int batch, const std::string& parent, const std::shared_ptr<NodeInitialData>& node) override {
        // Only nodes with a batch number of 1 or more are recorded, as batch and node name; lower
        // numbers record nothing.
        if (batch >= 1) batched.emplace_back(batch, node->_name);
    }
    void add_node_description(const std::shared_ptr<NodeInitialData>& node) override { descriptions.push_back(node); }
    void set_default_look_at(const glm::mat4& transform) override {
        look_at = transform;
        has_look_at = true;
    }
    void finish_load() override { finished = true; }
    InputController* get_input_controller() override { return &input; }

    std::string full_path;
    SceneFileSettings settings;
    std::vector<std::pair<int, std::string>> batched;
    std::vector<std::shared_ptr<NodeInitialData>> descriptions;
    // Identity until set_default_look_at runs; has_look_at tells a set matrix from this default.
    glm::mat4 look_at{1.0f};
    bool has_look_at = false;
    bool finished = false;
    InputController input;
};

// Sets the same host and base path as the pod tests, but loads on the calling thread without the
// engine test base.
class SceneLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    void TearDown() override { set_world_host(nullptr); }

    std::unique_ptr<RecordingScene> load(const std::string& scene_file = "scene.json",
                                         const std::string& common_file = "common_config.json") {
        std::unique_ptr<SceneLoadTarget> target = loader.load_scene(scene_file, common_file);
        // The downcast holds because the factory makes RecordingScene; a failed load gives null,
        // and a released null stays null.
        return std::unique_ptr<RecordingScene>(static_cast<RecordingScene*>(target.release()));
    }
    std::unique_ptr<RecordingScene> load_text(const std::string& text) {
        folder.write_file("scene.json", text);
        return load();
    }

    LoaderWorldHost host;
    TempDir folder;
    SceneLoader loader{[] { return std::make_unique<RecordingScene>(); }};
};

}  // namespace ae::test

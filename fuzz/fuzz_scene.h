// The scene the loader fuzz targets fill: a world scene (no GL) that keeps the node descriptions it
// is handed and owns an input controller for the buttons and joysticks built into it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_controller.h"
#include "engine/loader/scene_load_target.h"
#include "engine/system/world/scene.h"

namespace ae::fuzz {

class FuzzScene : public Scene, public SceneLoadTarget {
public:
    Scene& get_world() override { return *this; }
    void set_full_path(const std::string&) override {}
    void apply_settings(const SceneFileSettings&) override {}
    void add_node_to_batch(int, const std::string&, const std::shared_ptr<NodeInitialData>&) override {}
    void add_node_description(const std::shared_ptr<NodeInitialData>& node) override { kept.push_back(node); }
    void set_default_look_at(const glm::mat4&) override {}
    InputController* get_input_controller() override { return &input; }

    std::vector<std::shared_ptr<NodeInitialData>> kept;
    InputController input;
};

}  // namespace ae::fuzz

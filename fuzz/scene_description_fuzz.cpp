// Feeds arbitrary text to the scene loader as a case's scene file: the text is written into a
// temporary case folder and loaded through load_scene, with the node builders making entities in a
// world scene (no GL). A load must never crash, leak or run past the sanitizers' checks, whatever
// the nodes, materials and children the text names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "case_folder.h"
#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"

namespace {

class FuzzScene : public ae::Scene, public ae::SceneLoadTarget {
public:
    ae::Scene& get_world() override { return *this; }
    void set_full_path(const std::string&) override {}
    void apply_settings(const ae::SceneFileSettings&) override {}
    void add_node_to_batch(int, const std::string&, const std::shared_ptr<ae::NodeInitialData>&) override {}
    void add_node_description(const std::shared_ptr<ae::NodeInitialData>& node) override { kept.push_back(node); }
    void set_default_look_at(const glm::mat4&) override {}
    std::vector<std::shared_ptr<ae::NodeInitialData>> kept;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    ae::ResourceManager::get_instance()->set_base_path(ae::fuzz::case_folder());
    ae::fuzz::write_case_file("scene.json", data, size);
    ae::SceneLoader loader([] { return std::make_unique<FuzzScene>(); });
    std::unique_ptr<ae::SceneLoadTarget> scene = loader.load_scene("scene.json", "common_config.json");
    scene.reset();
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

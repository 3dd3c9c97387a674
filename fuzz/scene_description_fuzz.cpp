// Feeds arbitrary text to the scene loader as a case's scene file: the text is written into a
// temporary case folder and loaded through load_scene, with the node builders making entities in a
// world scene (no GL). A load must never crash, leak or run past the sanitizers' checks, whatever
// the nodes, materials and children the text names.
#include <cstdint>
#include <memory>
#include <string>

#include "case_folder.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/standalone_world_host.h"
#include "fuzz_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    ae::ResourceManager::get_instance()->set_base_path(ae::fuzz::case_folder());
    ae::fuzz::write_case_file("scene.json", data, size);
    ae::SceneLoader loader([] { return std::make_unique<ae::fuzz::FuzzScene>(); });
    std::unique_ptr<ae::SceneLoadTarget> scene = loader.load_scene("scene.json", "common_config.json");
    scene.reset();
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

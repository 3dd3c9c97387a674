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

#include "engine/loader/scene_loader.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/standalone_world_host.h"
#include "fuzz_scene.h"

namespace {

const std::string& case_folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/ae-scene-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made) + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    ae::ResourceManager::get_instance()->set_base_path(case_folder());
    const std::string path = case_folder() + "scene.json";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ae::SceneLoader loader([] { return std::make_unique<ae::fuzz::FuzzScene>(); });
    std::unique_ptr<ae::SceneLoadTarget> scene = loader.load_scene("scene.json", "common_config.json");
    scene.reset();
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

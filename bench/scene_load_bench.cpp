// A 1,000-node scene file loaded through the scene loader, against the bare work it stands for:
// cJSON parsing the same text and the same entities made by direct calls (named, transformed and
// attached under the root). The ratio is what the descriptions, materials and reports cost.
#include <benchmark/benchmark.h>
#include <cJSON.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"

namespace {

// The camera is node 0, so scene_text adds groups n1 to n999 after it for 1,000 nodes in all.
constexpr int k_nodes = 1000;

// Serves as both the scene and its own load target, so get_world hands the loader this same
// object; the other target hooks do nothing, which keeps settings, batches and descriptions out of
// what is kept.
class BenchScene : public ae::Scene, public ae::SceneLoadTarget {
public:
    ae::Scene& get_world() override { return *this; }
    void set_full_path(const std::string&) override {}
    void apply_settings(const ae::SceneFileSettings&) override {}
    void add_node_to_batch(int, const std::string&, const std::shared_ptr<ae::NodeInitialData>&) override {}
    void add_node_description(const std::shared_ptr<ae::NodeInitialData>&) override {}
    void set_default_look_at(const glm::mat4&) override {}
};

// Each group gets its index as its x position, so i = 3 gives "name":"n3" with "position":"3,0,0",
// while rotation and scale stay the same for every node.
std::string scene_text() {
    std::string text = R"({"name":"bench","nodeList":[{"type":"camera","name":"cam","cameraNodeSuppl":{"fov":60,"zNear":1,"zFar":100}})";
    for (int i = 1; i < k_nodes; ++i) {
        text += R"(,{"type":"group","name":"n)" + std::to_string(i) + R"(","position":")" + std::to_string(i) +
                R"(,0,0","rotation":"0,90,0","scale":"1,1,1"})";
    }
    return text + "]}";
}

// Writes the scene text into a fresh mkdtemp folder and makes that folder the resource manager's
// base path, so load_scene("scene.json") finds it; a failure to create either aborts the process.
struct CaseFolder {
    CaseFolder() {
        char pattern[] = "/tmp/ae-scene-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path = std::string(pattern) + "/";
        text = scene_text();
        FILE* file = std::fopen((path + "scene.json").c_str(), "wb");
        if (!file) std::abort();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        ae::ResourceManager::get_instance()->set_base_path(path);
    }
    // The file goes first so that rmdir finds the folder empty.
    ~CaseFolder() {
        std::remove((path + "scene.json").c_str());
        rmdir(path.c_str());
    }
    std::string path;
    std::string text;
};

// The bare side makes one entity per nodeList entry, with a transform, under the root's binding.
// Its lookups are not checked, so it relies on the text from scene_text.
void direct_build(const std::string& text) {
    BenchScene scene;
    cJSON* root = cJSON_Parse(text.c_str());
    ae::BindingComponent* binding = scene.get_root_entity()->ensure_binding();
    const cJSON* node = nullptr;
    cJSON_ArrayForEach(node, cJSON_GetObjectItem(root, "nodeList")) {
        auto* entity = new ae::Entity(cJSON_GetObjectItem(node, "name")->valuestring);
        entity->add_component(ae::COMPONENT_TRANSFORM);
        entity->update_transform(0.0f);
        binding->add_child(entity);
    }
    cJSON_Delete(root);
}

void BM_LoadThousandNodeScene(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    CaseFolder folder;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A new loader each iteration, whose factory builds the BenchScene it fills.
        ae::SceneLoader loader([] { return std::make_unique<BenchScene>(); });
        benchmark::DoNotOptimize(loader.load_scene("scene.json", "common_config.json"));
    }
    const double loader_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto bare_start = std::chrono::steady_clock::now();
    // Runs the same number of iterations as the loader loop, so the two times cover equal work.
    for (benchmark::IterationCount n = 0; n < state.iterations(); ++n) direct_build(folder.text);
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    // Stays 0 rather than dividing when the bare time reads zero.
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? loader_seconds / bare_seconds : 0;
    ae::set_world_host(nullptr);
}
BENCHMARK(BM_LoadThousandNodeScene)->Unit(benchmark::kMillisecond);

}  // namespace

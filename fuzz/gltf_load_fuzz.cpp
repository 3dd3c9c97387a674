// Feeds arbitrary text to the glTF loader as a case's ".gltf" file: tinygltf reads it through the
// loader's file callbacks (confined to a temporary case folder that also holds a small "m.bin"),
// then the conversion builds the model's entities, meshes and materials with the render device
// uninitialised, which refuses and frees every buffer. No text may crash, leak or read past a
// buffer, whatever its counts, offsets, strides and indices.
#include <cstdint>
#include <memory>
#include <vector>

#include "case_folder.h"
#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    // Small floats and indices (64 floats i % 4: bytes 0..255) that inputs' accessors can point at.
    static const bool buffer_written = [] {
        std::vector<float> values(64);
        for (size_t i = 0; i < values.size(); ++i) values[i] = float(i % 4);
        ae::fuzz::write_case_file("m.bin", values.data(), values.size() * sizeof(float));
        return true;
    }();
    (void)buffer_written;
    ae::set_world_host(&host);
    ae::ResourceManager::get_instance()->set_base_path(ae::fuzz::case_folder());
    ae::fuzz::write_case_file("model.gltf", data, size);
    ae::NodeInitialData description;
    description._name = "fuzz";
    description._enable_physics = true;
    std::unique_ptr<ae::Entity> model(ae::load_gltf_model("model.gltf", description));
    model.reset();
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

// Feeds arbitrary text to the glTF loader as a case's ".gltf" file: tinygltf reads it through the
// loader's file callbacks (confined to a temporary case folder that also holds a small "m.bin"),
// then the conversion builds the model's entities, meshes and materials with the render device
// uninitialised, which refuses and frees every buffer. No text may crash, leak or read past a
// buffer, whatever its counts, offsets, strides and indices. A model with animations then has
// every clip of every root sampled at three times, inside the clip, at its end and past it, into
// its nodes and morph weights.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "case_folder.h"
#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"

namespace {

void sample_every_clip(ae::Entity& model) {
    if (!model.get_binding()) return;
    for (ae::Entity* root : model.get_binding()->get_children()) {
        auto* animation = static_cast<ae::AnimationComponent*>(root->find_component(ae::COMPONENT_ANIMATION));
        if (!animation) continue;
        for (const std::string& clip : animation->get_clip_names()) {
            const float duration = animation->get_clip_duration(clip);
            for (float time : {duration * 0.5f + 0.01f, duration, duration * 1.5f + 0.1f}) {
                animation->apply_node_clip(clip, time);
                animation->apply_blend_shape_clip(clip, time);
            }
        }
    }
}

}  // namespace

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
    sample_every_clip(*model);
    model.reset();
    ae::set_world_host(nullptr);
    // The manager's primitives log as they go; left to the exit handlers they would outlive the
    // log's own tables.
    ae::ResourceManager::destroy_instance();
    return 0;
}

// Feeds arbitrary text to the glTF reader as a model file, reads its animations into an animation
// component for a node list as long as the file's (at most 256 nodes), and samples every clip's
// nodes and morph weights at three times: inside the clip, at its end and past it. The file's
// buffers come only from data URIs; nothing is read from disk.
#include <tiny_gltf.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/loader/gltf_animation_reader.h"
#include "engine/loader/gltf_file.h"
#include "engine/system/world/animation_component.h"
#include "support/node_list_target.h"

namespace {

struct FreshAnimation : ae::AnimationComponent {
    FreshAnimation() : AnimationComponent(nullptr, nullptr) { on_create(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tinygltf::Model model;
    // No case folder: every file a "uri" names is refused.
    if (!ae::read_gltf_text(std::string(reinterpret_cast<const char*>(data), size), "", "", model)) return 0;
    const int nodes = int(std::min<size_t>(model.nodes.size(), 256));
    std::vector<int> record_nodes;
    for (int n = 0; n < nodes; ++n) record_nodes.push_back(n);
    ae::test::NodeListTarget target(nodes);
    for (int n = 0; n < nodes; ++n) target.primitives.push_back({n, std::vector<float>(4, 0.0f)});
    FreshAnimation animation;
    animation.set_target(&target);
    ae::read_gltf_animations(model, record_nodes, animation);
    for (const tinygltf::Animation& clip : model.animations) {
        const float duration = animation.get_clip_duration(clip.name);
        for (float time : {duration * 0.5f + 0.01f, duration, duration * 1.5f + 0.1f}) {
            animation.apply_node_clip(clip.name, time);
            animation.apply_blend_shape_clip(clip.name, time);
        }
    }
    return 0;
}

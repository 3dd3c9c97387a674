/*
 * Turns each glTF animation channel aimed at one of the root's node records into an
 * AnimationChannel and files it under its clip's name. read_gltf_animations walks every clip and
 * channel and maps the glTF node to its record position. For translation, rotation, scale or
 * weights paths it lets read_keys fill the matching key list from the sampler's time and value
 * accessors. gltf_float_view logs the accessors it refuses itself, so read_keys writes `why` only
 * for the faults it finds. attach_gltf_animations finds or adds the component, aims it at the
 * target, reads the channels, then appends the frame ranges.
 */
#include "engine/loader/gltf_animation_reader.h"

#include <algorithm>
#include <string>

#include <tiny_gltf.h>

#include "engine/loader/gltf_accessor.h"
#include "engine/log/log.h"
#include "engine/system/world/animation_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"

namespace ae {

namespace {

enum class KeyPath { Translation, Rotation, Scale, Weights, Other };

KeyPath path_of(const std::string& path) {
    if (path == "translation") return KeyPath::Translation;
    if (path == "rotation") return KeyPath::Rotation;
    if (path == "scale") return KeyPath::Scale;
    if (path == "weights") return KeyPath::Weights;
    return KeyPath::Other;
}

// Floats per value element: a rotation is an x, y, z, w quaternion, a weights stream is read as
// scalars (per_key of them per key), and translation and scale take three.
int components_of(KeyPath path) {
    switch (path) {
    case KeyPath::Rotation: return 4;
    case KeyPath::Weights: return 1;
    default: return 3;
    }
}

glm::vec3 vector_at(const GltfAccessorView& values, uint32_t i) {
    return glm::vec3(values.read_float(i, 0), values.read_float(i, 1), values.read_float(i, 2));
}

// Fills `channel`'s list for `path` from the sampler's accessors. False when the channel stays
// out: an accessor the accessor reader refused (it says why), or `why` says what is wrong.
bool read_keys(const tinygltf::Model& model, const tinygltf::AnimationSampler& sampler, KeyPath path,
               const std::string& label, AnimationChannel& channel, std::string& why) {
    // Times must be scalar floats. A refusal here was already logged by the accessor reader, so
    // `why` stays empty.
    const GltfAccessorView times = gltf_float_view(model, label + " times", sampler.input, 1);
    if (!times) return false;
    const uint32_t count = times.count;
    if (count > k_max_gltf_animation_keys) {
        why = std::to_string(count) + " keys, more than " + std::to_string(k_max_gltf_animation_keys);
        return false;
    }
    const GltfAccessorView values = gltf_float_view(model, label + " values", sampler.output, uint32_t(components_of(path)));
    if (!values) return false;
    // Values per key: 10 keys over 30 weight values give 3 morph weights per key. Fewer values
    // than keys give 0, and the channel is refused. Values past count * per_key are not read.
    const uint32_t per_key = values.count / count;
    if (per_key == 0) {
        why = std::to_string(values.count) + " values for " + std::to_string(count) + " keys";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const float time = times.read_float(i, 0);
        switch (path) {
        case KeyPath::Translation: channel.translation_keys.push_back({time, vector_at(values, i)}); break;
        case KeyPath::Scale: channel.scale_keys.push_back({time, vector_at(values, i)}); break;
        case KeyPath::Rotation:
            // glm::quat takes w first, while glTF stores x, y, z, w, so component 3 leads.
            channel.rotation_keys.push_back({time, glm::quat(values.read_float(i, 3), values.read_float(i, 0),
                                                             values.read_float(i, 1), values.read_float(i, 2))});
            break;
        case KeyPath::Weights: {
            WeightKey key{time, std::vector<float>(per_key)};
            // Key i owns the elements from per_key * i on: with per_key 3, key 2 reads elements 6,
            // 7 and 8.
            for (uint32_t j = 0; j < per_key; ++j) key.weights[j] = values.read_float(per_key * i + j, 0);
            channel.weight_keys.push_back(std::move(key));
            break;
        }
        case KeyPath::Other: break;
        }
    }
    return true;
}

}  // namespace

void read_gltf_animations(const tinygltf::Model& model, const std::vector<int>& record_nodes,
                          AnimationComponent& animation) {
    for (const tinygltf::Animation& clip : model.animations) {
        for (size_t c = 0; c < clip.channels.size(); ++c) {
            const tinygltf::AnimationChannel& source = clip.channels[c];
            auto record = std::find(record_nodes.begin(), record_nodes.end(), source.target_node);
            if (source.target_node < 0 || record == record_nodes.end()) continue;
            AnimationChannel channel;
            // The channel's node is the record's position in `record_nodes`, not the glTF node
            // index.
            channel.node = int32_t(record - record_nodes.begin());
            const KeyPath path = path_of(source.target_path);
            if (path != KeyPath::Other) {
                const std::string label = "animation \"" + clip.name + "\" channel " + std::to_string(c);
                std::string why;
                const bool sampler_known = source.sampler >= 0 && size_t(source.sampler) < clip.samplers.size();
                if (!sampler_known) why = "no sampler " + std::to_string(source.sampler);
                // The short-circuit keeps clip.samplers from being indexed with an unknown
                // sampler.
                if (!sampler_known ||
                    !read_keys(model, clip.samplers[size_t(source.sampler)], path, label, channel, why)) {
                    // An empty `why` means the accessor reader already logged the refusal.
                    if (!why.empty()) {
                        print_log(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "glTF %s skipped: %s", label.c_str(), why.c_str());
                    }
                    continue;
                }
            }
            // Paths other than the four known ones still add a channel, holding only its node.
            animation.add_channel(channel, clip.name);
        }
    }
}

AnimationComponent* attach_gltf_animations(Entity& entity, const tinygltf::Model& model, AnimationTarget* target,
                                           const std::vector<int>& record_nodes,
                                           const std::vector<AnimationFrameRange>& ranges) {
    if (model.animations.empty()) return nullptr;
    auto* animation = static_cast<AnimationComponent*>(entity.find_component(COMPONENT_ANIMATION));
    // An existing component is reused, so a second call adds its channels to the same component.
    if (!animation) animation = static_cast<AnimationComponent*>(entity.add_component(COMPONENT_ANIMATION));
    if (!animation) return nullptr;
    animation->set_target(target);
    read_gltf_animations(model, record_nodes, *animation);
    // Ranges go in only after all channels are read.
    for (const AnimationFrameRange& range : ranges) animation->add_frame_range(range);
    return animation;
}

}  // namespace ae

// Turns the animations of a glTF file into the channels of a model root's animation component:
// each channel's key times and values, read from its sampler's accessors, filed under the
// animation's name for the node record it targets. Channels aimed at nodes outside the root's
// subtree belong to another root and are left to it.
#pragma once

#include <vector>

#include "engine/system/world/animation_frame_range.h"

namespace tinygltf {
class Model;
}

namespace ae {

class AnimationComponent;
class AnimationTarget;
class Entity;

// Keys a channel may hold per list: its key count and search positions are 16-bit.
constexpr size_t k_max_gltf_animation_keys = 65535;

// `record_nodes` holds the glTF node index of each node record of the root, in record order; a
// channel goes to the first record of its node. A channel whose accessors cannot be read as its
// path needs (float components, a value for every key, all inside the buffer) is skipped with one
// log line.
void read_gltf_animations(const tinygltf::Model& model, const std::vector<int>& record_nodes,
                          AnimationComponent& animation);

// For a file with animations: the entity's animation component (found or added) aimed at
// `target`, holding the channels of `record_nodes`, then `ranges` in order. A file without
// animations gets none, and its ranges are not applied: null.
AnimationComponent* attach_gltf_animations(Entity& entity, const tinygltf::Model& model, AnimationTarget* target,
                                           const std::vector<int>& record_nodes,
                                           const std::vector<AnimationFrameRange>& ranges);

}  // namespace ae

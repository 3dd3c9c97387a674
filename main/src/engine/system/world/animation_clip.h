// The keyframes of a model's animation: per target node one channel of translation, rotation,
// scale and morph-weight keys, each key starting with its time in seconds, and per named clip its
// channels with the length and key times of its longest-running key list.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace ae {

struct VectorKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

// The rotation as a unit quaternion (glm keeps w first; files list x, y, z, w).
struct RotationKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// One weight per morph target of the node's primitives.
struct WeightKey {
    float time = 0.0f;
    std::vector<float> weights;
};

// Keys of each list in ascending time. The search positions are where a key search starts; a
// search never moves them, so a clip samples the same at a time whatever was sampled before.
struct AnimationChannel {
    // The target's position in the model's node list.
    int32_t node = 0;
    std::vector<VectorKey> translation_keys;
    std::vector<RotationKey> rotation_keys;
    std::vector<VectorKey> scale_keys;
    std::vector<WeightKey> weight_keys;
    uint16_t translation_search = 1;
    uint16_t rotation_search = 1;
    uint16_t scale_search = 1;
    uint16_t weights_search = 1;
    bool changed = true;
};

struct AnimationClip {
    // At most one per target node.
    std::vector<AnimationChannel> channels;
    // The key times of the list that ends latest, and their number.
    std::vector<float> key_times;
    uint16_t key_count = 0;
    // The latest key time of all lists.
    float duration = 0.0f;
};

}  // namespace ae

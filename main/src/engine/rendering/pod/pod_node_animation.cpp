#include "engine/rendering/pod/pod_node_animation.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace pvr::assets {

namespace {

// The float offsets of frame f's key and of the key after it (the same key at the last frame).
// A frame past the keys takes the last key; an offset that would leave the array (only a model
// built by hand can hold one: the reader refuses them) takes the last whole key.
struct KeyPair {
    size_t current;
    size_t next;
};

size_t key_offset(const std::vector<float>& keys, const std::vector<uint32_t>& indices, uint32_t size, size_t f) {
    const size_t last = (keys.size() / size - 1) * size;
    const size_t offset = indices.empty() ? f * size : indices[f];
    return offset <= last ? offset : last;
}

KeyPair key_pair(const std::vector<float>& keys, const std::vector<uint32_t>& indices, uint32_t size, uint32_t frame) {
    const size_t frames = indices.empty() ? keys.size() / size : indices.size();
    const size_t f = frame < frames ? frame : frames - 1;
    const size_t current = key_offset(keys, indices, size, f);
    return {current, f + 1 < frames ? key_offset(keys, indices, size, f + 1) : current};
}

bool has_keys(const std::vector<float>& keys, uint32_t size) { return keys.size() >= size; }

// The first three floats of the frame's key blended toward the next key when animated, else of the
// first key.
glm::vec3 blended_vec3(const std::vector<float>& keys, const std::vector<uint32_t>& indices, uint32_t size,
                       bool animated, uint32_t frame, float fraction) {
    if (!animated) return glm::make_vec3(keys.data());
    const KeyPair pair = key_pair(keys, indices, size, frame);
    const glm::vec3 v0 = glm::make_vec3(keys.data() + pair.current);
    const glm::vec3 v1 = glm::make_vec3(keys.data() + pair.next);
    return v0 + (v1 - v0) * fraction;
}

glm::mat4 rotation_of(float x, float y, float z, float w) {
    // The stored quaternion turns the other way round from the matrix convention: the matrix is
    // that of its conjugate.
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0);
    m[1] = glm::vec4(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0);
    m[2] = glm::vec4(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0);
    return m;
}

}  // namespace

glm::mat4 PODNodeAnimation::get_translation_matrix(uint32_t frame, float fraction) const {
    if (!has_keys(positions, k_position_floats)) return glm::mat4(1.0f);
    const glm::vec3 p =
        blended_vec3(positions, position_indices, k_position_floats, flags & k_position, frame, fraction);
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(p, 1.0f);
    return m;
}

glm::mat4 PODNodeAnimation::get_rotation_matrix(uint32_t frame, float fraction) const {
    if (!has_keys(rotations, k_rotation_floats)) return glm::mat4(1.0f);
    glm::vec4 q = glm::make_vec4(rotations.data());
    if (flags & k_rotation) {
        const KeyPair keys = key_pair(rotations, rotation_indices, k_rotation_floats, frame);
        const glm::vec4 q0 = glm::make_vec4(rotations.data() + keys.current);
        glm::vec4 q1 = glm::make_vec4(rotations.data() + keys.next);
        float d = glm::dot(q0, q1);
        if (d < 0.0f) {
            q1 = -q1;
            d = -d;
        }
        if (d > 0.9999999f) {
            q = q0 + (q1 - q0) * fraction;
        } else {
            const float a = std::acos(d);
            q = (q0 * std::sin((1.0f - fraction) * a) + q1 * std::sin(fraction * a)) / std::sin(a);
        }
    }
    return rotation_of(q.x, q.y, q.z, q.w);
}

glm::mat4 PODNodeAnimation::get_scale_matrix(uint32_t frame, float fraction) const {
    if (!has_keys(scales, k_scale_floats)) return glm::mat4(1.0f);
    const glm::vec3 s = blended_vec3(scales, scale_indices, k_scale_floats, flags & k_scale, frame, fraction);
    glm::mat4 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    return m;
}

glm::mat4 PODNodeAnimation::get_matrix(uint32_t frame, float fraction) const {
    constexpr uint32_t trs = k_position | k_rotation | k_scale;
    if (has_keys(matrices, k_matrix_floats)) {
        if (flags & k_matrix) {
            return glm::make_mat4(matrices.data() + key_pair(matrices, matrix_indices, k_matrix_floats, frame).current);
        }
        if ((flags & trs) != trs) return glm::make_mat4(matrices.data());
    }
    return get_translation_matrix(frame, fraction) * get_rotation_matrix(frame, fraction) *
           get_scale_matrix(frame, fraction);
}

}  // namespace pvr::assets

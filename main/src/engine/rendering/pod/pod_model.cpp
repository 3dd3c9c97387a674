/*
 * Poses the model at a frame and builds world matrices by walking each node's parent chain from
 * the root down. init_world_matrix_cache must run once the nodes are read. It fills the frame-zero
 * matrices, which frame 0 returns directly and which skinning uses as the bind pose. Other frames
 * recompute only the stale chain entries and stamp them with the frame value.
 */
#include "engine/rendering/pod/pod_model.h"

#include <cmath>
#include <glm/matrix.hpp>

namespace pvr::assets {

bool PODModel::set_current_frame(float frame) {
    // A NaN would pass both range checks and never match a cache stamp.
    if (std::isnan(frame)) return false;
    if (num_frames > 0) {
        // Compared in double: a float of the last frame of a huge count rounds up past it, and
        // would not fit the frame index.
        if (static_cast<double>(frame) > static_cast<double>(num_frames) - 1.0) return false;
        // Frame 3.25 of 10 frames gives index 3 and fraction 0.25; 9.0 is accepted and 9.5
        // refused.
        _frame_index = frame > 0.0f ? static_cast<uint32_t>(frame) : 0;
        _frame_fraction = frame - static_cast<float>(_frame_index);
    } else {
        // A model without frames accepts only values below 1, and always poses at frame 0.
        if (frame >= 1.0f) return false;
        _frame_index = 0;
        _frame_fraction = 0.0f;
    }
    _current_frame = frame;
    return true;
}

int64_t PODModel::parent_of(uint32_t node) const {
    // node must be below nodes.size().
    const int32_t parent = nodes[node].parent_index;
    return parent >= 0 && static_cast<size_t>(parent) < nodes.size() ? parent : -1;
}

template <class Done>
void PODModel::collect_chain(uint32_t node, Done done, std::vector<uint32_t>& chain) const {
    chain.clear();
    // Stops at a root, at the first done node, or once the chain holds as many entries as there
    // are nodes.
    for (int64_t i = node; i >= 0 && !done(static_cast<uint32_t>(i)) && chain.size() < nodes.size(); i = parent_of(i)) {
        chain.push_back(static_cast<uint32_t>(i));
    }
}

void PODModel::init_world_matrix_cache() {
    const size_t count = nodes.size();
    _current_frame = 0.0f;
    _frame_fraction = 0.0f;
    _frame_index = 0;
    _frame_zero_world_matrices.assign(count, glm::mat4(1.0f));
    std::vector<uint8_t> done(count, 0);
    std::vector<uint32_t> chain;
    for (uint32_t i = 0; i < count; ++i) {
        collect_chain(i, [&](uint32_t n) { return done[n] != 0; }, chain);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const glm::mat4 local = get_node_animation_matrix(nodes[*it].animation, 0, 0.0f);
            const int64_t parent = parent_of(*it);
            // The parent can be undone only when the chain was cut inside a parent cycle, and then
            // the node keeps its local matrix alone.
            _frame_zero_world_matrices[*it] = parent >= 0 && done[parent] ? _frame_zero_world_matrices[parent] * local : local;
            done[*it] = 1;
        }
    }
    _cached_world_matrices = _frame_zero_world_matrices;
    // Stamps of 0 never match a non-zero current frame, and frame 0 bypasses the stamps, so each
    // entry is stale until first computed.
    _cache_stamps.assign(count, 0.0f);
    _chain.reserve(count);
}

glm::mat4 PODModel::get_world_matrix(uint32_t node) const {
    if (_current_frame == 0.0f) return _frame_zero_world_matrices[node];
    collect_chain(node, [this](uint32_t n) { return _cache_stamps[n] == _current_frame; }, _chain);
    for (auto it = _chain.rbegin(); it != _chain.rend(); ++it) {
        const glm::mat4 local = get_node_animation_matrix(nodes[*it].animation, _frame_index, _frame_fraction);
        const int64_t parent = parent_of(*it);
        _cached_world_matrices[*it] = parent >= 0 ? _cached_world_matrices[parent] * local : local;
        _cache_stamps[*it] = _current_frame;
    }
    return _cached_world_matrices[node];
}

glm::mat4 PODModel::get_world_matrix_uncached(uint32_t node) const {
    std::vector<uint32_t> chain;
    collect_chain(node, [](uint32_t) { return false; }, chain);
    glm::mat4 world(1.0f);
    bool root = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const glm::mat4 local = get_node_animation_matrix(nodes[*it].animation, _frame_index, _frame_fraction);
        world = root ? local : world * local;
        root = false;
    }
    return world;
}

glm::mat4 PODModel::get_bone_world_matrix(uint32_t skin, uint32_t bone) const {
    // Takes a vertex from the skin's frame-zero world space into the bone's frame-zero space, then
    // out through the bone's current world matrix.
    return get_world_matrix(bone) * glm::inverse(_frame_zero_world_matrices[bone]) * _frame_zero_world_matrices[skin];
}

}  // namespace pvr::assets

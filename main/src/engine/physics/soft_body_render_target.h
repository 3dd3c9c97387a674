// What a soft body drives of the model it deforms: the model's vertex streams, which a soft mesh
// overwrites with its nodes, and its node matrices, which a soft skeleton overwrites with joint
// matrices. The glTF render component implements it, as part of its physics view.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/rendering/gfx/gfx_types.h"

namespace ae {

struct SoftBodyVertexStream {
    enum Attribute : int { POSITION = 0, NORMAL = 1 };
    int attribute = -1;
    // Invalid for a stream the model draws from a static buffer.
    gfx::DynamicVertexBufferHandle handle;
    // Vertices the buffer holds.
    uint32_t vertex_count = 0;
};

class SoftBodyRenderTarget {
public:
    virtual ~SoftBodyRenderTarget() = default;
    virtual size_t get_mesh_count() const = 0;
    virtual bool is_mesh_skinned(size_t mesh) const = 0;
    virtual size_t get_primitive_count(size_t mesh) const = 0;
    virtual size_t get_stream_count(size_t mesh, size_t primitive) const = 0;
    virtual SoftBodyVertexStream get_stream(size_t mesh, size_t primitive, size_t stream) const = 0;
    // Replaces the local matrix of a model node; an index that names no node changes nothing.
    virtual void set_node_local_matrix(uint16_t node, const glm::mat4& local) = 0;
    // While on, the model draws with `matrix` in place of its entity's world matrix.
    virtual void set_model_matrix_override(bool on, const glm::mat4& matrix) = 0;
    // The node matrices changed: the model poses itself anew before it draws.
    virtual void mark_pose_dirty() = 0;
};

}  // namespace ae

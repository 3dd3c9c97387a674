// Draws one mesh on its entity. This holds the geometry side: the mesh it was given and the local
// box fitted to its positions, which the entity's bounds and the renderer's culling read.
#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class Mesh;

class MeshRenderComponent : public Component<cproto::MeshRenderComponentData> {
public:
    using Component::Component;

    // Keeps the mesh; with `fit_bounds` the local box becomes the box of its vertex positions (the
    // first three floats of each vertex). An empty pointer changes nothing.
    void set_mesh(std::shared_ptr<Mesh> mesh, bool fit_bounds);
    const std::shared_ptr<Mesh>& get_mesh() const { return _mesh; }
    const EntityBox& get_local_bounds() const { return _local_box; }
    const glm::mat4& get_local_matrix() const { return _local_matrix; }

private:
    std::shared_ptr<Mesh> _mesh;
    EntityBox _local_box;
    glm::mat4 _local_matrix{1.0f};
};

}  // namespace ae

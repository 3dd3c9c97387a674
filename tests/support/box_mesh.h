// A mesh render component for world tests whose local bounds are the box from `low` to `high`:
// the mesh holds a copy of the two corners as its positions.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/resource/mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae::test {

inline MeshRenderComponent* give_box_mesh(Entity& entity, const glm::vec3& low, const glm::vec3& high) {
    float corners[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
    auto mesh = std::make_shared<Mesh>(entity.get_name());
    mesh->set_data(entity.get_name(), corners, 2, sizeof(float) * 3, nullptr, 0, VERTEX_P, 4, k_gl_static_draw,
                   k_gl_static_draw, 0, true);
    auto* component = static_cast<MeshRenderComponent*>(entity.add_component(COMPONENT_MESH_RENDER));
    if (component) component->set_mesh(mesh, true);
    return component;
}

}  // namespace ae::test

#include "picking_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/resource/mesh.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae::test {

PickingTest::PickingTest() : scene(std::make_unique<Scene>()) {
    host.scene = scene.get();
    scene->create_default_camera();
}

PickingTest::~PickingTest() {
    host.scene = nullptr;
    scene.reset();
}

Entity* PickingTest::add_empty(const std::string& name, const glm::vec3& position, Entity* parent) {
    auto* entity = new Entity(name);
    entity->set_touchable(true);
    entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
    if (parent) {
        parent->ensure_binding()->add_child(entity);
    } else {
        scene->add_entity(entity);
    }
    return entity;
}

Entity* PickingTest::add_box(const std::string& name, const glm::vec3& position, const glm::vec3& half_extents,
                             Entity* parent) {
    Entity* entity = add_empty(name, position, parent);
    const glm::vec3 low = -half_extents;
    const glm::vec3 high = half_extents;
    // The mesh reads its positions from here while it lives.
    _positions.push_back(std::make_unique<std::vector<float>>(std::vector<float>{low.x, low.y, low.z, high.x, high.y, high.z}));
    auto mesh = std::make_shared<Mesh>(name);
    mesh->set_data(name, _positions.back()->data(), 2, sizeof(float) * 3, nullptr, 0, VERTEX_P, 4, k_gl_static_draw,
                   k_gl_static_draw, 0, false);
    static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER))->set_mesh(mesh, true);
    return entity;
}

}  // namespace ae::test

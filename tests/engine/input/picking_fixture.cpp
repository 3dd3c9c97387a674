/*
 * Owns a Scene and points the shared test host at it, clearing that pointer before the scene is
 * destroyed. add_box builds on add_empty and then attaches a box mesh. An entity either joins the
 * scene root or is bound under a parent.
 */
#include "picking_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/system/world/binding_component.h"
#include "support/box_mesh.h"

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
        // A child goes into the parent's binding, made on demand by ensure_binding, and not into
        // the scene's root list.
        parent->ensure_binding()->add_child(entity);
    } else {
        scene->add_entity(entity);
    }
    return entity;
}

Entity* PickingTest::add_box(const std::string& name, const glm::vec3& position, const glm::vec3& half_extents,
                             Entity* parent) {
    Entity* entity = add_empty(name, position, parent);
    give_box_mesh(*entity, -half_extents, half_extents);
    return entity;
}

}  // namespace ae::test

// A scene for hit tests under the world's test host (a 720 x 1280 screen): the default perspective
// camera at (0, 0, 1536) looking at the origin, the scene's screen-space camera, and touchable
// boxes drawn by meshes whose positions span the box.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_test_host.h"

namespace ae::test {

class PickingTest : public WorldTest {
protected:
    PickingTest();
    ~PickingTest() override;

    // A touchable entity at `position` drawn by a box of those half extents, under `parent` (the
    // scene root when null).
    Entity* add_box(const std::string& name, const glm::vec3& position, const glm::vec3& half_extents,
                    Entity* parent = nullptr);
    // A touchable entity at `position` drawing nothing.
    Entity* add_empty(const std::string& name, const glm::vec3& position, Entity* parent = nullptr);

    std::unique_ptr<Scene> scene;
};

}  // namespace ae::test

// The node and camera builders the host's stand-in worlds share: the calls the scene loader's
// common builder and camera builder make for such nodes.
#pragma once

#include <glm/gtc/matrix_transform.hpp>

#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"

namespace ae::host_world {

// The entity with its transform.
inline Entity* make_node(WorldScene& world, const char* name, const glm::vec3& position, const glm::vec3& scale) {
    Entity* entity = world.create_entity(name);
    auto* transform = static_cast<TransformComponent*>(entity->add_component(COMPONENT_TRANSFORM));
    if (!transform) return nullptr;
    transform->position = transform->initial_position = position;
    transform->scale = transform->initial_scale = scale;
    entity->update_transform(0.0f);
    return entity;
}

// A perspective camera at `eye` looking at the origin, up +y: its world matrix is the inverse of
// that view. It replaces the default camera the scene loader gave the case's scene, whose file
// names none: the first enabled perspective camera is the one drawn with.
inline bool add_camera(WorldScene& world, const glm::vec3& eye, float fov, float near, float far) {
    if (Entity* loaded = world.find_entity_by_name("camera_entity")) {
        if (CameraComponent* stand_in = loaded->get_camera()) stand_in->enabled = false;
    }
    Entity* entity = make_node(world, "camera", glm::vec3(0.0f), glm::vec3(1.0f));
    auto* camera = entity ? static_cast<CameraComponent*>(entity->add_component(COMPONENT_CAMERA)) : nullptr;
    if (!camera) return false;
    entity->ignore_parent = true;
    camera->enabled = true;
    camera->set_perspective(fov, near, far);
    entity->set_world_matrix(glm::inverse(glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f))));
    auto* transform = entity->get_transform();
    transform->initial_position = transform->position;
    transform->initial_rotation = transform->rotation;
    transform->initial_scale = transform->scale;
    return true;
}

}  // namespace ae::host_world

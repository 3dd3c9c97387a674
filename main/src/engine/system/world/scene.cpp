/*
 * Builds a scene's fixed skeleton and walks its entity tree. The constructor makes the root first,
 * so that it is the front entity get_root_entity returns. It then makes the screen camera, which
 * add_entity places under that root. Camera search and HUD resizing recurse through every
 * top-level entity and its children, while pause, resume and reset act on the root alone.
 */
#include "engine/system/world/scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/constants.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"
#include "engine/system/world/world_scene.h"

namespace ae {

namespace {

// Half-depth of the screen camera: anything with z between -20000 and 20000 lies between its near
// and far planes.
constexpr float k_screen_camera_depth = 20000.0f;

// Pre-order: the entity is tested before its children, and the first enabled camera found ends the
// search.
Entity* find_camera_entity(Entity* entity, int projection_type) {
    CameraComponent* camera = entity->get_camera();
    if (camera && camera->enabled && camera->projection_type == projection_type) return entity;
    for (Entity* child : entity->get_children()) {
        if (Entity* found = find_camera_entity(child, projection_type)) return found;
    }
    return nullptr;
}

void set_hud_screen_size(Entity* entity, int width, int height) {
    if (auto* hud = static_cast<HudComponent*>(entity->get_hud())) hud->set_screen_size(width, height);
    for (Entity* child : entity->get_children()) set_hud_screen_size(child, width, height);
}

}  // namespace

// The bounds are plus and minus the width and height, so the view spans twice the screen size: for
// 1080 by 1920 it runs from -1080 to 1080 and from -1920 to 1920.
void fit_screen_camera(CameraComponent& camera, int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    camera.set_orthographic(-w, w, -h, h, -k_screen_camera_depth, k_screen_camera_depth);
}

Scene::Scene()
    : _width(world_screen_width()), _height(world_screen_height()), _world_scene(std::make_unique<WorldScene>()) {
    Entity* root = _world_scene->create_entity("root_entity");
    if (!root->get_transform()) root->add_component(COMPONENT_TRANSFORM);
    auto* camera_entity = new Entity("ortho_camera_entity");
    camera_entity->ignore_parent = true;
    if (auto* camera = static_cast<CameraComponent*>(camera_entity->add_component(COMPONENT_CAMERA))) {
        camera->enabled = true;
        fit_screen_camera(*camera, _width, _height);
    }
    // The view from (0, 0, 1) towards the origin.
    camera_entity->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    // Added after the root exists, so it is bound under the root whenever a binding can be made.
    add_entity(camera_entity);
}

Scene::~Scene() = default;

void Scene::take_over(Scene*) {}

void Scene::pause() {
    _paused = true;
    if (Entity* root = get_root_entity()) root->pause();
}

void Scene::resume() {
    _paused = false;
    if (Entity* root = get_root_entity()) root->resume();
}

void Scene::reset() {
    _paused = false;
    if (Entity* root = get_root_entity()) root->reset();
}

// The root is the first entity the world scene holds; the constructor ensures this by creating it
// before anything else.
Entity* Scene::get_root_entity() const {
    if (!_world_scene || _world_scene->get_entities().empty()) return nullptr;
    return _world_scene->get_entities().front();
}

Entity* Scene::find_entity_by_name(const std::string& name) const {
    return _world_scene ? _world_scene->find_entity_by_name(name) : nullptr;
}

Entity* Scene::find_first_camera_entity(int projection_type) const {
    if (!_world_scene) return nullptr;
    for (Entity* entity : _world_scene->get_entities()) {
        if (Entity* found = find_camera_entity(entity, projection_type)) return found;
    }
    return nullptr;
}

CameraComponent* Scene::find_active_camera(int projection_type) const {
    Entity* entity = find_first_camera_entity(projection_type);
    return entity ? entity->get_camera() : nullptr;
}

// The HUDs of every entity in the tree get the new size. Only the first enabled orthographic
// camera is refitted; others keep their old bounds.
void Scene::resize(int width, int height) {
    _width = width;
    _height = height;
    if (_world_scene) {
        for (Entity* entity : _world_scene->get_entities()) set_hud_screen_size(entity, width, height);
    }
    if (CameraComponent* camera = find_active_camera(PROJECTION_ORTHOGRAPHIC)) fit_screen_camera(*camera, width, height);
}

void Scene::add_entity(Entity* entity) {
    if (!entity) return;
    Entity* root = get_root_entity();
    BindingComponent* binding = root ? root->ensure_binding() : nullptr;
    if (binding) {
        binding->add_child(entity);
    } else {
        // No root, or no engine to give it a binding: the scene still owns the entity.
        _world_scene->append_entity(entity);
    }
}

bool Scene::destroy_entity(Entity* entity) { return _world_scene && _world_scene->destroy_entity(entity); }

Entity* Scene::create_default_camera() {
    auto* entity = new Entity("camera_entity");
    entity->ignore_parent = true;
    if (!entity->get_transform()) entity->add_component(COMPONENT_TRANSFORM);
    auto* camera = entity->get_camera();
    if (!camera) camera = static_cast<CameraComponent*>(entity->add_component(COMPONENT_CAMERA));
    if (camera) {
        camera->enabled = true;
        // Near plane 50 and far plane 10000, so geometry closer than 50 units to the eye is
        // clipped.
        camera->set_perspective(Constants::default_camera_fov, 50.0f, 10000.0f);
        camera->bloom_blur_radius = 1;
    }
    const glm::vec3 eye(0.0f, 0.0f, Constants::default_camera_distance);
    // lookAt gives the view matrix, and its inverse is the camera's world matrix. This places the
    // camera at (0, 0, default distance) with +y up.
    entity->set_world_matrix(glm::inverse(glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f))));
    // Recorded as the initial matrix so that reset returns the camera to this place.
    if (TransformComponent* transform = entity->get_transform()) transform->set_initial_matrix(entity->get_world_matrix());
    add_entity(entity);
    return entity;
}

}  // namespace ae

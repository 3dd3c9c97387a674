// The world-matrix step of the passes and the world-space setters that compute the local values back.
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/transform_component.h"

namespace ae {

namespace {

// True when at least one of the three detach flags is set.
bool has_detach_flag(const Entity& entity) {
    return entity.detach_parent_translate || entity.detach_parent_rotate || entity.detach_parent_scale;
}

}  // namespace

void Entity::update_transform(float rate) {
    // A removed entity keeps its old matrix, but its children are still updated.
    if (!_removed) {
        const TransformComponent* transform = _transform;
        const Entity* parent = _parent;
        // A left-top element inside a screen-space element is placed relative to it.
        const bool left_top_in_screen_space = parent && parent->ignore_parent && _hud &&
                                              static_cast<const HudComponent*>(_hud)->left_top_anchor;
        if (parent && (!ignore_parent || left_top_in_screen_space)) {
            // Example: a parent at x = 5 and a local position x = 2 give a world x of 7.
            _world_matrix = transform ? parent->_world_matrix * transform->get_local_matrix() : parent->_world_matrix;
        } else if (!parent || !parent->ignore_parent) {
            // Cameras and lights keep their own transform as their world transform.
            if (transform) _world_matrix = transform->get_local_matrix();
        }
        // A camera or light under another camera or light keeps the matrix it was given.
        if (transform && has_detach_flag(*this)) {
            // After the composition, the detached parts are replaced by local values. With
            // detach_parent_translate, the world position equals transform->position however the
            // parent moves.
            Trs world = decompose_trs(_world_matrix);
            if (detach_parent_translate) world.translation = transform->position;
            if (detach_parent_rotate) world.rotation = transform->rotation;
            if (detach_parent_scale) world.scale = transform->scale;
            _world_matrix = compose_trs(world);
        }
    }
    _for_each_child([rate](Entity* child) { child->update_transform(rate); });
}

void Entity::set_world_matrix(const glm::mat4& matrix) {
    _world_matrix = matrix;
    TransformComponent* transform = _transform;
    if (!transform) return;
    // Without a parent, or when ignoring it, the local matrix is the world matrix. Otherwise it is
    // the parent's inverse times the world matrix, with the detached parts taking world values as
    // update_transform expects.
    if (!_parent || ignore_parent) {
        transform->set_local_matrix(matrix);
        return;
    }
    const glm::mat4 local = glm::inverse(_parent->_world_matrix) * matrix;
    if (!has_detach_flag(*this)) {
        transform->set_local_matrix(local);
        return;
    }
    const Trs l = decompose_trs(local);
    const Trs w = decompose_trs(matrix);
    transform->position = detach_parent_translate ? w.translation : l.translation;
    transform->rotation = detach_parent_rotate ? w.rotation : l.rotation;
    transform->scale = detach_parent_scale ? w.scale : l.scale;
}

void Entity::set_world_position(const glm::vec3& position) {
    // Only the translation column changes; rotation and scale stay as they were.
    _world_matrix[3] = glm::vec4(position, 1.0f);
    if (!_transform) return;
    if (_parent && !ignore_parent && !detach_parent_translate) {
        // The local position is the new world position seen from the parent's frame, e.g. world x
        // 7 under a parent at x 5 gives 2.
        _transform->position = glm::vec3((glm::inverse(_parent->_world_matrix) * _world_matrix)[3]);
    } else {
        _transform->position = position;
    }
}

glm::quat Entity::get_world_rotation() const { return decompose_trs(_world_matrix).rotation; }

glm::vec3 Entity::get_world_scale() const { return decompose_trs(_world_matrix).scale; }

void Entity::set_world_rotation(const glm::quat& rotation) {
    // The world rotation or scale is replaced and the matrix recomposed; set_world_matrix then
    // derives the local values from it.
    Trs world = decompose_trs(_world_matrix);
    world.rotation = rotation;
    set_world_matrix(compose_trs(world));
}

void Entity::set_world_scale(const glm::vec3& scale) {
    Trs world = decompose_trs(_world_matrix);
    world.scale = scale;
    set_world_matrix(compose_trs(world));
}

glm::vec3 Entity::get_local_position() const { return _transform ? _transform->position : glm::vec3(0.0f); }

void Entity::reset_transform() {
    // Entities that ignore their parent keep their transform, but the recursion still reaches all
    // of their children.
    if (_transform && !ignore_parent) _transform->reset();
    _for_each_child([](Entity* child) { child->reset_transform(); });
}

}  // namespace ae

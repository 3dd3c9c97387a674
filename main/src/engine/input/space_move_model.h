// Drags an entity parallel to the screen at its own depth, and optionally keeps it at the camera
// distance it had when it was first dragged. The distances are remembered per entity through weak
// references, so a removed entity's record is never read, not even by an entity made later at
// the same address.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/input/interaction_model.h"

namespace ae {

class SpaceMoveModel : public BaseInteractionModel {
public:
    explicit SpaceMoveModel(Scene* scene);

    void apply(const GestureEvent* event, Entity* target) override;

    // Key "radius_invariant_enabled" (bool); writing false forgets every remembered distance.
    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

private:
    struct Remembered {
        std::weak_ptr<Entity> entity;
        float radius;
    };

    void _begin(const GestureEvent& event, Entity& target);
    void _move(const GestureEvent& event, Entity& target);
    // The world point on the screen ray of `screen` at the entity's depth.
    glm::vec3 _unproject(const glm::vec2& screen, const glm::vec3& position) const;

    glm::vec2 _current_touch{0.0f};
    glm::vec2 _previous_touch{0.0f};
    glm::vec3 _current_point{0.0f};
    glm::vec3 _previous_point{0.0f};
    glm::mat4 _view{1.0f};
    glm::mat4 _projection{1.0f};
    bool _radius_invariant_enabled = true;
    float _radius = 0.0f;
    std::map<const Entity*, Remembered> _radii;
};

}  // namespace ae

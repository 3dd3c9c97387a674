// The common base of the models that turn a continuous gesture into a change of one entity's
// transform. The gesture controller owns one model of each kind per scene, chooses the target and
// calls `apply` with every event of a gesture, the event's phase set (begin, move, end). The base
// itself is the model of "no interaction": it changes nothing.
#pragma once

#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/utils/kvc.h"

namespace ae {

class Entity;
class GestureEvent;
class Scene;

// Indices of the controller's model list and each model's type.
enum InteractionType : int {
    INTERACTION_NONE = 0,
    INTERACTION_PLANE_MOVE = 1,
    INTERACTION_SPACE_MOVE = 2,
    INTERACTION_ROTATE = 3,
    INTERACTION_SCALE = 4,
};
constexpr int k_interaction_type_count = 5;

class BaseInteractionModel : public KVC {
public:
    // The scene is not owned and may be null; the screen size is the one reported now.
    explicit BaseInteractionModel(Scene* scene, int type = INTERACTION_NONE);

    // Nothing with a null target.
    virtual void apply(const GestureEvent* event, Entity* target) {}

    int get_type() const { return _type; }

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override {}
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override {}
    void declare_properties() override {}

protected:
    // Bridge message 1801 {"id", "type"}; nothing when either is empty.
    static void send_model_event(const std::string& id, const std::string& type);
    // The view and projection of the scene's first enabled perspective camera; false, both left
    // as they were, without a scene or such a camera.
    bool read_camera(glm::mat4& view, glm::mat4& projection) const;

    Scene* _scene;
    int _screen_width;
    int _screen_height;
    int _view_width;
    int _view_height;

private:
    int _type;
};

// The translation of the entity's world matrix.
glm::vec3 world_position(const Entity& entity);
// The camera's world position: the translation of the inverse view.
glm::vec3 camera_position(const glm::mat4& view);
// The mean of the event's touch points; false without any.
bool touch_center(const GestureEvent& event, glm::vec2& out);

}  // namespace ae

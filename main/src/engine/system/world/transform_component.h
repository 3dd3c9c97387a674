// An entity's local position, rotation and scale, and the initial set of the same values that a
// reset returns to. The entity combines the local transform with its parent's world matrix.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

// A matrix split into translation, rotation (the quaternion whose matrix reproduces the
// normalised upper 3x3) and scale; skew and perspective are dropped.
struct Trs {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};
Trs decompose_trs(const glm::mat4& matrix);
glm::mat4 compose_trs(const Trs& trs);

class TransformComponent : public Component<cproto::TransformComponentData> {
public:
    using Component::Component;

    // The record's rotation field is neither read nor written: stored worlds never agreed on its
    // meaning, and position and scale are what they carry.
    void apply_data() override;
    void write_back() override;
    void reset() override;

    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 initial_position{0.0f};
    glm::quat initial_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 initial_scale{1.0f};

    const glm::quat& get_rotation() const { return rotation; }
    const glm::quat& get_initial_rotation() const { return initial_rotation; }
    glm::mat4 get_local_matrix() const;
    glm::mat4 get_initial_matrix() const;
    void set_local_matrix(const glm::mat4& matrix);
    void set_initial_matrix(const glm::mat4& matrix);
    // Degrees about x, then y, then z.
    void set_rotation_euler(float x, float y, float z);
    void set_initial_rotation_euler(float x, float y, float z);
};

}  // namespace ae

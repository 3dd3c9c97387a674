// The node's script conveniences: most are one typed key call, a few build a rotation from degrees
// first.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/utils/string_utils.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/transform_component.h"
#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

// A unit quaternion for an angle θ holds cos(θ/2) and sin(θ/2), so degrees are turned into radians
// and halved in one factor. For example, 90 degrees gives h ≈ 0.785, so both cos(h) and sin(h) are
// about 0.707.
constexpr float k_degrees_to_half_radians = 0.017453292f * 0.5f;

// The rotation by `degrees` about one of the axes 0 x, 1 y, 2 z.
glm::quat axis_rotation(int axis, float degrees) {
    const float h = degrees * k_degrees_to_half_radians;
    // glm's constructor takes w first, while the index operator (in glm's default layout) numbers
    // x, y, z as 0, 1, 2. So `q[axis]` writes the sine into the chosen axis component; an axis
    // outside 0 to 2 is not checked here.
    glm::quat q(std::cos(h), 0.0f, 0.0f, 0.0f);
    q[axis] = std::sin(h);
    return q;
}

// start ⊗ q(x) ⊗ q(y) ⊗ q(z), leaving out factors of a negligible angle when `skip_small`.
glm::quat compose_xyz(glm::quat start, float x, float y, float z, bool skip_small) {
    const float angles[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // A factor of 1e-7 degrees or less is the identity to float precision, so leaving it out
        // changes the result by no measurable amount.
        if (skip_small && std::fabs(angles[axis]) <= 1e-7f) continue;
        // Each factor multiplies on the right, so it acts in the frame left by the factors before
        // it. For `rotate_by_xyz`, the increment therefore turns about the node's own axes, and z
        // is applied first, then y, then x.
        start = start * axis_rotation(axis, angles[axis]);
    }
    return start;
}

// Indexed by the flag numbers of `set_flag`: the array's seven slots bound the accepted flags, and
// the null in slot 3 makes flag 3 change nothing.
const char* const k_flag_keys[] = {"visible", "transparent", "touchable", nullptr,
                                   "ditach_parent_rotate", "ditach_parent_translate", "ditach_parent_scale"};

}  // namespace

void ARNode::set_position(float x, float y, float z) { set_property_vec3("position", ARVec3(x, y, z)); }
void ARNode::set_scale(float x, float y, float z) { set_property_vec3("scale", ARVec3(x, y, z)); }
void ARNode::set_euler_angles(float x, float y, float z) { set_property_vec3("euler_angles", ARVec3(x, y, z)); }

void ARNode::set_rotation(float x, float y, float z, float degrees) {
    // Unlike the per-axis helpers, the axis is used as given, with cos(h) and the axis scaled by
    // sin(h). Axis (0, 1, 0) at 90 degrees gives cos 0.707 and y 0.707.
    const float h = degrees * k_degrees_to_half_radians;
    const float s = std::sin(h);
    set_property_quat("rotation_quat", ARQuat(std::cos(h), s * x, s * y, s * z));
}

void ARNode::set_rotation_by_xyz(float x, float y, float z) {
    Entity* entity = get_entity();
    // Unlike most conveniences, this writes the transform component directly rather than going
    // through a key. Without an entity or a transform component, nothing happens.
    if (TransformComponent* t = entity ? entity->get_transform() : nullptr) {
        // Composing from the identity replaces the rotation outright; `rotate_by_xyz` below
        // composes onto the current one instead.
        t->rotation = compose_xyz(glm::quat(1, 0, 0, 0), x, y, z, true);
    }
}

void ARNode::rotate_by_xyz(float x, float y, float z) {
    Entity* entity = get_entity();
    if (TransformComponent* t = entity ? entity->get_transform() : nullptr) {
        t->rotation = compose_xyz(t->rotation, x, y, z, true);
    }
}

void ARNode::set_world_rotation(float x, float y, float z) {
    // Factors of near-zero angle are kept here, which only costs a multiply by the identity. The
    // result goes through the world-rotation key, not straight to the transform.
    set_property_quat("world_rotation_quat", ARQuat(compose_xyz(glm::quat(1, 0, 0, 0), x, y, z, false)));
}

std::string ARNode::get_position() { return get_property_vec3("position").to_string(); }
std::string ARNode::get_scale() { return get_property_vec3("scale").to_string(); }
std::string ARNode::get_world_position() { return get_property_vec3("world_position").to_string(); }
std::string ARNode::get_world_scale() { return get_property_vec3("world_scale").to_string(); }

std::string ARNode::get_world_rotation() {
    const ARVec3 e = get_property_quat("world_rotation_quat").to_euler_angles();
    // The Euler angles come back in radians and are scaled by 180/π into degrees.
    return ARVec3(e.x * 57.29578f, e.y * 57.29578f, e.z * 57.29578f).to_string();
}

void ARNode::set_flag(int flag, bool value) {
    // Refuses a gone entity, a negative flag, a flag of 7 or more, and flag 3 (the null slot).
    if (!get_entity() || flag < 0 || flag >= int(std::size(k_flag_keys)) || !k_flag_keys[flag]) return;
    set_property_bool(k_flag_keys[flag], value);
}

void ARNode::set_visible(bool visible) { set_property_bool("visible", visible); }
bool ARNode::get_visible() { return get_property_bool("visible"); }
void ARNode::set_touchable(bool touchable) { set_property_bool("touchable", touchable); }
bool ARNode::get_touchable() { return get_property_bool("touchable"); }
void ARNode::set_virtual_color(float r, float g, float b, float a) {
    set_property_vec4("virtual_color", ARVec4(r, g, b, a));
}
void ARNode::set_entity_touch_zone_radius(float radius) { set_property_float("touch_zone_radius", radius); }
void ARNode::set_light_direction(float x, float y, float z) { set_property_vec3("light/direction", ARVec3(x, y, z)); }
void ARNode::set_light_intensity(float intensity) { set_property_float("light/intensity", intensity); }

// Of the material keys only "offsetRepeat" acts, and it takes four numbers: a single number
// changes nothing.
void ARNode::set_material_property(const std::string&, float) {}

void ARNode::set_material_vector_property(const std::string& key, const std::string& text) {
    // Any key other than "offsetRepeat" is ignored without a log line; the text is read as four
    // numbers.
    if (key == "offsetRepeat") set_property_vec4("material/offsetRepeat", string_to_vec4(text.c_str()));
}

void ARNode::set_particle_system_property(const std::string& key, const std::string& text) {
    // Returns early for a gone entity, so no key, not even a wrong one, reaches the key table.
    if (!get_entity()) return;
    const std::string full = "particle/" + key;
    const char* value = text.c_str();
    // The kinds as the particle keys declare them.
    static const char* const k_ints[] = {"emit_particle"};
    static const char* const k_bools[] = {"emit_status"};
    static const char* const k_floats[] = {"emitter_rotation_angle_min", "emitter_rotation_angle_max",
                                           "emission_rate", "spin_angle_min", "spin_angle_max"};
    static const char* const k_vec4s[] = {"particle_size", "particle_color_start", "particle_color_start_var",
                                          "particle_color_end", "particle_color_end_var"};
    // The generic lambda takes arrays of any length, so one check serves all four kind lists.
    auto listed = [&key](const auto& list) {
        for (const char* name : list) {
            if (key == name) return true;
        }
        return false;
    };
    if (listed(k_ints)) {
        set_property_int(full, string_to_int(value));
    } else if (listed(k_bools)) {
        // The boolean is read as an integer: "0" gives false, and any other number gives true.
        set_property_bool(full, string_to_int(value) != 0);
    } else if (listed(k_floats)) {
        set_property_float(full, string_to_float(value));
    } else if (listed(k_vec4s)) {
        set_property_vec4(full, string_to_vec4(value));
    } else {
        // The remaining particle keys are vectors of three; any other key is refused by the key
        // table with its own log line.
        set_property_vec3(full, string_to_vec3(value));
    }
}

void ARNode::set_rotate_with_world_axis(int axis) {
    Entity* entity = get_entity();
    if (!entity) return;
    // Axis 1 gives (0, 1, 0), while an out-of-range value such as 3 gives (0, 0, 0).
    const ARVec3 value(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    // The value is stored in the shared interaction info under the entity's name, not on the node.
    EntityInteractionInfo::get_instance()->set_value(entity->get_name(), "world_rotate_axis", &value);
}

void ARNode::set_rotate_angle_limit(int axis, float min, float max) {
    // The axis is written first, so the limit range belongs to that axis; both writes are skipped
    // while the entity is gone.
    set_rotate_with_world_axis(axis);
    if (Entity* entity = get_entity()) {
        const ARVec2 range(min, max);
        EntityInteractionInfo::get_instance()->set_value(entity->get_name(), "world_rotate_limit_range", &range);
    }
}

}  // namespace ae

/*
 * Wraps a scene entity's camera component as a script node whose properties are declared from one
 * table of keys and types. Writes go through on_set_property into the component or the entity's
 * world pose, and reads come back through on_get_property. project and unproject map between world
 * points and window pixels by reading the view and projection matrices back through those
 * properties. The window is the centred part of the larger preview. Every public method first
 * looks up the camera component and returns an empty value when the entity or its camera is gone.
 */
#include "engine/warpper/ar_camera.h"

#include <cmath>
#include <typeinfo>

#include <glm/mat4x4.hpp>

#include "engine/base/application/application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/log/log.h"
#include "engine/rendering/geometry/frustum.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/live_wrappers.h"
#include "engine/warpper/native_scene_api.h"

namespace ae {

namespace {

// Pairs a property key with the C++ type its value pointer must point to.
struct CameraKey {
    const char* key;
    const std::type_info& type;
};

const CameraKey k_camera_keys[] = {
    {"view_matrix", typeid(ARMat44)},       {"projection_matrix", typeid(ARMat44)},
    {"fov", typeid(float)},                 {"z_near", typeid(float)},
    {"z_far", typeid(float)},               {"transparency_sort_mode", typeid(std::string)},
    {"bloom/enabled", typeid(bool)},        {"bloom/luminanceThreshold", typeid(float)},
    {"bloom/blurRadius", typeid(int)},      {"bloom/intensity", typeid(float)},
};

// The window shows the middle of the preview: half the size difference on each side.
struct WindowFit {
    // Screen and preview sizes, plus the preview offset of the window's top-left corner.
    float sw, sh, pw, ph, dx, dy;
};

WindowFit window_fit() {
    const int sw = Application::get_screen_width();
    const int sh = Application::get_screen_height();
    const int pw = get_engine_preview_width();
    const int ph = get_engine_preview_height();
    // The offsets use integer halving before conversion. For example, a preview of 1080 and a
    // screen of 720 give dx = 180, and an odd difference of 361 also gives 180.
    return {float(sw), float(sh), float(pw), float(ph), float((pw - sw) / 2), float((ph - sh) / 2)};
}

bool finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // glm indexes column first, so this visits all 16 cells.
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

}  // namespace

ARCamera::ARCamera() {
    enter_live_wrapper(this, WrapperKind::Camera);
    // The qualified call runs this class's key list, which covers the camera keys only.
    ARCamera::declare_properties();
}

ARCamera::~ARCamera() { ar_application_forget_scene_camera(this); }

void ARCamera::declare_properties() {
    for (const CameraKey& entry : k_camera_keys) declare_property(entry.key, entry.type);
}

CameraComponent* ARCamera::camera() const {
    Entity* entity = get_entity();
    // Null when there is no entity or the entity has no camera.
    return entity ? entity->get_camera() : nullptr;
}

void ARCamera::on_set_property(const std::string& key, const std::string& group, const std::string& name,
                               const void* value) {
    CameraComponent* component = camera();
    if (!component) return;
    // Valid only for keys declared as float; it is called only in those branches.
    const auto f = [value] { return *static_cast<const float*>(value); };
    if (key == "view_matrix") {
        const glm::mat4 view = static_cast<const ARMat44*>(value)->to_glm();
        // The inverse of the view matrix is the camera's world pose. A singular view gives
        // non-finite cells and is refused, leaving the pose unchanged.
        const glm::mat4 pose = glm::inverse(view);
        if (!finite(pose)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "refused a view matrix that cannot be inverted for %s\n",
                   key.c_str());
            return;
        }
        get_entity()->set_world_matrix(pose);
    } else if (key == "projection_matrix") {
    } else if (key == "fov" || key == "z_near" || key == "z_far") {
        if (!std::isfinite(f())) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "refused a value that is not finite for %s\n", key.c_str());
            return;
        }
        const bool perspective = component->projection_type == PROJECTION_PERSPECTIVE;
        // fov always writes slot 0. near and far write slots 1 and 2 for a perspective camera, or
        // slots 4 and 5 otherwise.
        const int index = key == "fov" ? 0 : key == "z_near" ? (perspective ? 1 : 4) : (perspective ? 2 : 5);
        component->values[index] = f();
    } else if (key == "transparency_sort_mode") {
        const auto& mode = *static_cast<const std::string*>(value);
        // Any other mode string leaves the sort switch as it was.
        if (mode == "no_sort") component->first_sort_switch = 1;
        if (mode == "back_to_front") component->first_sort_switch = 0;
    } else {
        // The base stores the value first; bloom keys are then also copied into the component.
        ARNode::on_set_property(key, group, name, value);
        if (key == "bloom/enabled") component->bloom_enabled = *static_cast<const bool*>(value);
        if (key == "bloom/luminanceThreshold") component->bloom_luminance_threshold = f();
        if (key == "bloom/intensity") component->bloom_intensity = f();
        if (key == "bloom/blurRadius") component->bloom_blur_radius = *static_cast<const int*>(value);
    }
}

void ARCamera::on_get_property(const std::string& key, const std::string& group, const std::string& name, void* out) {
    CameraComponent* component = camera();
    if (!component) return;
    if (key == "view_matrix") {
        *static_cast<ARMat44*>(out) = ARMat44(component->get_view_matrix());
    } else if (key == "projection_matrix") {
        *static_cast<ARMat44*>(out) = ARMat44(component->get_projection_matrix());
    } else if (key == "fov") {
        *static_cast<float*>(out) = component->get_fov();
    } else if (key == "z_near") {
        *static_cast<float*>(out) = component->get_near();
    } else if (key == "z_far") {
        *static_cast<float*>(out) = component->get_far();
    } else {
        // The base fills `out` first; for bloom keys the component's value then overwrites it.
        ARNode::on_get_property(key, group, name, out);
        if (key == "bloom/enabled") *static_cast<bool*>(out) = component->bloom_enabled;
        if (key == "bloom/luminanceThreshold") *static_cast<float*>(out) = component->bloom_luminance_threshold;
        if (key == "bloom/intensity") *static_cast<float*>(out) = component->bloom_intensity;
        if (key == "bloom/blurRadius") *static_cast<int*>(out) = component->bloom_blur_radius;
    }
}

ARVec2 ARCamera::project(const ARVec3& point) {
    if (!camera()) return {};
    const glm::mat4 view = get_property_mat44("view_matrix").to_glm();
    const glm::mat4 projection = get_property_mat44("projection_matrix").to_glm();
    // The matrices are read back through the properties, so the view is the one on_get_property
    // reports from the component.
    const glm::vec4 clip = projection * view * glm::vec4(point.to_glm(), 1.0f);
    if (clip.w == 0.0f) return {};
    const WindowFit fit = window_fit();
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    // NDC maps to preview pixels, minus the offset, with y flipped to run downwards. With pw=1080,
    // sw=720, dx=180, nx=0 gives 540-180=360, which is the window centre.
    return ARVec2((nx * 0.5f + 0.5f) * fit.pw - fit.dx, fit.sh - ((ny * 0.5f + 0.5f) * fit.ph - fit.dy));
}

ARVec3 ARCamera::unproject(const ARVec2& point, float depth) {
    if (!camera()) return {};
    const WindowFit fit = window_fit();
    // A zero preview size would divide by zero below.
    if (fit.pw <= 0.0f || fit.ph <= 0.0f) return {};
    const float x = point.x + fit.dx;
    const float y = point.y + fit.dy;
    const float nx = x / fit.pw * 2.0f - 1.0f;
    // This inverts project: the window y plus dy, measured up from the preview bottom, maps to NDC
    // in [-1, 1].
    const float ny = (fit.ph - y) / fit.ph * 2.0f - 1.0f;
    const glm::mat4 view = get_property_mat44("view_matrix").to_glm();
    const glm::mat4 projection = get_property_mat44("projection_matrix").to_glm();
    const glm::mat4 inverse = glm::inverse(projection * view);
    glm::vec4 n = inverse * glm::vec4(nx, ny, -1.0f, 1.0f);
    // Unprojects the same pixel at NDC z=-1 and z=1, giving the ray's points on the near and far
    // planes.
    glm::vec4 f = inverse * glm::vec4(nx, ny, 1.0f, 1.0f);
    const float range = get_property_float("z_far") - get_property_float("z_near");
    if (n.w == 0.0f || f.w == 0.0f || range == 0.0f) return {};
    const glm::vec3 near_point = glm::vec3(n) / n.w;
    const glm::vec3 far_point = glm::vec3(f) / f.w;
    // Linear along the near-far segment. depth = range/2 lands halfway between the plane points.
    const glm::vec3 result = near_point + (far_point - near_point) * (depth / range);
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z)) return {};
    return ARVec3(result);
}

bool ARCamera::is_visible_in_frustum(const BoundingBox* box) {
    CameraComponent* component = camera();
    if (!component || !box) return false;
    const Frustum frustum(component->get_projection_matrix() * component->get_view_matrix());
    const glm::vec3& a = box->min;
    const glm::vec3& b = box->max;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick max or min for x, y and z. For example, i=5 takes max x, min
        // y, max z.
        const glm::vec3 corner(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
        // Visible as soon as one corner lies inside the frustum.
        if (frustum.contains(corner)) return true;
    }
    return false;
}

ARVec2 ARCamera::get_ortho_size() {
    CameraComponent* component = camera();
    if (!component) return {};
    // Reads slots 0 to 3 of the component's values as the horizontal and vertical bounds.
    return ARVec2(component->values[1] - component->values[0], component->values[3] - component->values[2]);
}

void ARCamera::set_view_override(const ARMat44& view, int mode) {
    if (CameraComponent* component = camera()) component->start_transition(view.to_glm(), mode);
}

void ARCamera::clear_view_override() {
    if (CameraComponent* component = camera()) component->stop_transition();
}

}  // namespace ae

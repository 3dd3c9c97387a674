/*
 * Turns a HUD element's screen ratios into pixel sizes, and those sizes into the entity's scale
 * and position. The base layout first takes a reference size: the parent HUD's pixel size when the
 * parent entity has ignore_parent set, otherwise the whole screen. compute_size fills width and
 * height and copies them into the entity's own HUD, so its children can use them as their
 * reference. Without such a parent, the entity gets pixel scales and screen-centred positions;
 * under such a parent, its transform gets fractions of the parent's size instead.
 */
#include "engine/system/world/layout.h"

#include <cmath>
#include <limits>

#include <glm/vec3.hpp>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/transform_component.h"

namespace ae {

namespace {

// Magnitudes under 1e-6 count as zero, so a ratio that small acts as unset.
bool is_zero(double v) { return v > -1e-6 && v < 1e-6; }

// Truncates towards zero; a size that is not a number or does not fit is 0, so that a zero
// divisor or an absurd ratio never reaches an undefined conversion.
int32_t to_pixels(double v) {
    if (!std::isfinite(v) || v >= double(std::numeric_limits<int32_t>::max()) ||
        v <= double(std::numeric_limits<int32_t>::min())) {
        return 0;
    }
    return int32_t(v);
}

// The width / height of the texture the entity's mesh shows first, when its aspect is to be kept.
bool texture_size(const Entity& entity, bool keep_aspect, uint32_t& width, uint32_t& height) {
    const auto* mesh = static_cast<const MeshRenderComponent*>(entity.find_component(COMPONENT_MESH_RENDER));
    if (!mesh || !mesh->material || mesh->material->get_textures().empty() || !keep_aspect) return false;
    const GpuTextureRef& texture = mesh->material->get_textures().front().texture;
    // A zero height would make the aspect below a division by zero.
    if (!is_live(texture) || texture->height == 0) return false;
    width = texture->width;
    height = texture->height;
    return true;
}

// A parent with ignore_parent set is treated as a screen-space container whose children are sized
// and placed in fractions of it.
bool parent_is_screen_space(const Entity& entity) { return entity.get_parent() && entity.get_parent()->ignore_parent; }

HudComponent* hud_of(const Entity* entity) { return entity ? static_cast<HudComponent*>(entity->get_hud()) : nullptr; }

}  // namespace

// hud_ratio(5, 0) is 0 rather than infinity.
double hud_ratio(double a, double b) { return is_zero(b) ? 0.0 : a / b; }

// Returns true when the reference comes from a screen-space parent. A parent without a HUD gives 0
// x 0, and every ratio against that is 0.
bool Layout::take_reference(const Entity& entity) {
    if (parent_is_screen_space(entity)) {
        const HudComponent* parent = hud_of(entity.get_parent());
        reference_width = parent ? parent->pixel_width : 0;
        reference_height = parent ? parent->pixel_height : 0;
        return true;
    }
    reference_width = screen_width;
    reference_height = screen_height;
    return false;
}

void Layout::compute_size(Entity& entity, bool keep_aspect, float wr, float hr) {
    uint32_t texture_width = 0;
    uint32_t texture_height = 0;
    // With a kept aspect, a 200 x 100 texture (aspect 2) and wr 0.5 on a 1000-wide reference gives
    // w 500 and h 250. Each side is then divided by the object size.
    if (texture_size(entity, keep_aspect, texture_width, texture_height)) {
        const float aspect = float(double(texture_width) / double(texture_height));
        int32_t w = 0;
        int32_t h = 0;
        // With only hr given, the height follows the reference and the width follows the aspect.
        // With neither ratio given, the texture's own pixel size is used.
        if (is_zero(wr) && !is_zero(hr)) {
            h = to_pixels(double(reference_height) * hr);
            w = to_pixels(double(aspect) * h);
        } else if (is_zero(wr)) {
            w = to_pixels(texture_width);
            h = to_pixels(texture_height);
        } else {
            w = to_pixels(double(reference_width) * wr);
            h = to_pixels(hud_ratio(w, aspect));
        }
        width = to_pixels(hud_ratio(w, object_width));
        height = to_pixels(hud_ratio(h, object_height));
    } else {
        // Without a texture aspect, a zero ratio copies the other side: wr 0, hr 0.5, reference
        // height 600 and object height 1 give 300 x 300.
        float w = float(hud_ratio(double(reference_width) * wr, object_width));
        float h = float(hud_ratio(double(reference_height) * hr, object_height));
        if (is_zero(wr)) {
            w = h;
        } else if (is_zero(hr)) {
            h = w;
        }
        width = to_pixels(w);
        height = to_pixels(h);
    }
    if (HudComponent* hud = hud_of(&entity)) {
        hud->pixel_width = width;
        hud->pixel_height = height;
    }
}

// Under a screen-space parent, the scale is this element's size relative to the parent's pixel
// size. Otherwise the world scale is the pixel size itself.
void Layout::resize(Entity& entity, bool keep_aspect, float wr, float hr) {
    const bool screen_space_parent = take_reference(entity);
    compute_size(entity, keep_aspect, wr, hr);
    if (!screen_space_parent) {
        entity.set_world_scale(glm::vec3(float(width), float(height), 1.0f));
    } else if (TransformComponent* transform = entity.get_transform()) {
        transform->scale = glm::vec3(float(hud_ratio(width, reference_width)),
                                     float(hud_ratio(height, reference_height)), 1.0f);
    }
}

// x and y run 0..1 from the left and the top; 0.5 maps to the centre, and y is flipped so that top
// 0 lands at plus half the height. For example, x 0.25 on an 800-wide reference gives -200.
void Layout::place(Entity& entity, float x, float y) {
    if (!take_reference(entity)) {
        entity.set_world_position(glm::vec3(float((double(x) - 0.5) * reference_width),
                                            float((0.5 - double(y)) * reference_height), depth));
    } else if (TransformComponent* transform = entity.get_transform()) {
        transform->position = glm::vec3(x - 0.5f, 0.5f - y, depth);
    }
}

// Always measures against the full screen. Unlike the base layout, it puts the height on the z
// axis and leaves y at 1.
void SceenCenterLayout::resize(Entity& entity, bool keep_aspect, float wr, float hr) {
    reference_width = screen_width;
    reference_height = screen_height;
    compute_size(entity, keep_aspect, wr, hr);
    entity.set_world_scale(glm::vec3(float(width), 1.0f, float(height)));
}

// Centres the entity on the ratio point, ignoring its size and any screen-space parent.
void SceenCenterLayout::place(Entity& entity, float x, float y) {
    entity.set_world_position(glm::vec3(float((double(x) - 0.5) * screen_width),
                                        float((0.5 - double(y)) * screen_height), depth));
}

// Treats x and y as the top-left corner, moving the centre half the size right and down. Width 100
// at x 0 on an 800-wide screen puts the centre at -350.
void LeftTopLayout::place(Entity& entity, float x, float y) {
    if (take_reference(entity)) {
        TransformComponent* transform = entity.get_transform();
        if (!transform) return;
        const float half_w = float(hud_ratio(width * 0.5, reference_width));
        const float half_h = float(hud_ratio(height * 0.5, reference_height));
        transform->position = glm::vec3(x - 0.5f + half_w, 0.5f - y - half_h, depth);
        return;
    }
    int32_t w = width;
    int32_t h = height;
    if (const TransformComponent* transform = entity.get_transform()) {
        const glm::quat& q = transform->rotation;
        // The angle about z comes from the quaternion. Only turns whose cosine is within 1e-6 of
        // zero swap the sides; other angles keep the unrotated extents.
        const double roll = std::atan2(2.0 * (double(q.x) * q.y + double(q.w) * q.z),
                                       double(q.w) * q.w + double(q.x) * q.x - double(q.y) * q.y - double(q.z) * q.z);
        // A quarter turn shows the element's height across the screen.
        if (std::fabs(std::cos(roll)) < 1e-6) std::swap(w, h);
    }
    const double left = double(x) - 0.5 + hud_ratio(w * 0.5, reference_width);
    const double top = 0.5 - double(y) - hud_ratio(h * 0.5, reference_height);
    entity.set_world_position(glm::vec3(float(left * reference_width), float(top * reference_height), depth));
}

}  // namespace ae

#include "engine/loader/texture_fit.h"

#include <cmath>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae {

namespace {

constexpr float k_zero_ratio = 1e-6f;

// Width over height of the first texture of the entity's mesh; false when there is none to ask.
bool texture_aspect(const Entity* entity, float& aspect) {
    const auto* mesh = entity ? static_cast<const MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER)) : nullptr;
    if (!mesh || !mesh->material || mesh->material->get_textures().empty()) return false;
    const GpuTextureRef& texture = mesh->material->get_textures().front().texture;
    if (!texture || texture->width == 0 || texture->height == 0) return false;
    aspect = float(double(texture->width) / double(texture->height));
    return true;
}

}  // namespace

glm::vec2 fit_to_texture_aspect(const Entity* entity, bool& height_relative, float width_ratio, float height_ratio) {
    float aspect = 0.0f;
    // Both ratios given, or a picture of unknown shape: fitting has nothing to derive, and a zero
    // size would make the button impossible to press.
    if (!texture_aspect(entity, aspect)) return {width_ratio, height_ratio};
    if (std::fabs(width_ratio) < k_zero_ratio) {
        height_relative = true;
        return {aspect * height_ratio, height_ratio};
    }
    if (std::fabs(height_ratio) < k_zero_ratio) {
        height_relative = false;
        return {width_ratio, width_ratio / aspect};
    }
    return {width_ratio, height_ratio};
}

}  // namespace ae

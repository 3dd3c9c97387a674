/*
 * Builds device meshes for a MeshRenderComponent, fits its local box, and each frame prepares its
 * shared material and queues one draw. set_mesh and set_gpu_mesh replace the device mesh that is
 * drawn. render applies the material's effects, then set_draw_state rewrites blend, depth, cull,
 * record and pass bits from the entity's flags; only after that does it look for the queue, so the
 * material is rewritten even on frames with no queue. bind_gl_texture touches only gl_material and
 * plays no part in drawing.
 */
#include "engine/system/world/mesh_render_component.h"

#include <cstring>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/resource/mesh.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Reads the first three floats of each vertex at its stride. Vertex 0 seeds both bounds, so the
// box holds the origin only when a vertex does. Example: positions (0,0,0) and (2,4,-2) give
// centre (1,2,-1) and half extents (1,2,2).
EntityBox fit_positions(const MeshBufferDesc& desc) {
    EntityBox box;
    // A stride below one position could not hold one; such data gives the zero box too.
    if (!desc.vertices || desc.vertex_count == 0 || desc.vertex_stride < sizeof(float) * 3) return box;
    const auto* bytes = static_cast<const unsigned char*>(desc.vertices);
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (uint32_t i = 0; i < desc.vertex_count; ++i) {
        glm::vec3 p;
        // memcpy reads the floats whatever the buffer's alignment.
        std::memcpy(&p[0], bytes + i * desc.vertex_stride, sizeof(float) * 3);
        low = i == 0 ? p : glm::min(low, p);
        high = i == 0 ? p : glm::max(high, p);
    }
    box.center = (high + low) * 0.5f;
    box.half_extents = (high - low) * 0.5f;
    return box;
}

// The pass bits this component decides each frame; the others (outline, colour pass, depth only)
// belong to the effects and loaders that set them and are kept.
constexpr uint32_t k_own_pass_bits = pass_bit::k_opaque | pass_bit::k_transparent | pass_bit::k_casts_shadow |
                                     pass_bit::k_receives_shadow | pass_bit::k_screen | pass_bit::k_glow;
// Bit 0 of a material's options: it glows.
constexpr uint16_t k_glow_option = 0x1;
// State-flag bit 6: set for entities without the record flag; the renderer splits its screen-space
// draws by it.
constexpr uint8_t k_not_recorded = 0x40;
// Source alpha, one minus source alpha for colour; one, one for alpha.
constexpr uint32_t k_blend_alpha[4] = {4, 5, 1, 1};
// Bit 0 of the cull flags: clockwise faces culled.
constexpr uint8_t k_cull_clockwise = 0x1;
// Materials of this shading model get the preview size as u_cameraSize before each draw.
constexpr int k_shading_model_camera = 6;

}  // namespace

// Without fit_bounds the previous local box stays, even though the mesh has changed. Each call
// makes a new device mesh, even for a mesh seen before.
void MeshRenderComponent::set_mesh(std::shared_ptr<Mesh> mesh, bool fit_bounds) {
    if (!mesh) return;
    _mesh = std::move(mesh);
    if (fit_bounds) _local_box = fit_positions(_mesh->get_buffer_desc());
    _gpu_mesh = std::make_shared<NyxaMesh>();
    fill_nyxa_mesh(_gpu_mesh, _mesh->get_buffer_desc());
}

void MeshRenderComponent::set_gpu_mesh(std::shared_ptr<NyxaMesh> mesh, const EntityBox& box) {
    if (!mesh) return;
    _gpu_mesh = std::move(mesh);
    _local_box = box;
}

void MeshRenderComponent::render(float rate) {
    Entity* entity = get_entity();
    // These checks run before anything is changed, so a hidden or disabled component leaves its
    // material as it was.
    if (!entity->is_visible_in_hierarchy() || !enabled || !material || !_gpu_mesh) return;
    if (material->get_shading_model() == k_shading_model_camera) {
        const float size[4] = {float(get_preview_width()), float(get_preview_height()), 0.0f, 0.0f};
        material->set_uniform_vec4("u_cameraSize", size);
    }
    // Effects and draw state are applied before the queue is looked up, so the shared material
    // changes even on frames where nothing is queued.
    material->effects.apply_all(*material, rate);
    set_draw_state(*material);
    RenderQueue* queue = world_render_queue();
    if (!queue) return;
    MeshDrawEntry entry;
    entry.mesh = _gpu_mesh;
    entry.material = material;
    entry.color = glm::vec4(color_factor[0], color_factor[1], color_factor[2], color_factor[3]);
    entry.model = entity->get_world_matrix();
    // The draw carries the entity's calculated bounds, not _local_box itself.
    const EntityBox& box = entity->calculate_bounds(false);
    entry.box_center = {box.center.x, box.center.y, box.center.z};
    entry.box_half_extents = {box.half_extents.x, box.half_extents.y, box.half_extents.z};
    queue->add_mesh_draw(std::move(entry));
}

void MeshRenderComponent::set_draw_state(NyxaMaterial& target) const {
    const Entity& entity = *get_entity();
    // An entity flagged transparent, or a material whose transparent parameter is nonzero, sends
    // the draw to the transparent pass.
    const bool transparent = entity.is_transparent() || target.get_params().transparent != 0;
    uint32_t pass = transparent ? pass_bit::k_transparent : pass_bit::k_opaque;
    if (entity.is_under_hud()) pass |= pass_bit::k_screen;
    if (target.options & k_glow_option) pass |= pass_bit::k_glow;
    uint8_t state = target.state_flags;
    // Every transparent draw blends with a separate alpha. Only entity-level transparency forces
    // the depth test on and depth write off; a draw that is transparent only through its material
    // keeps the depth flags it had.
    if (transparent) {
        state |= NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha;
        if (entity.is_transparent()) {
            state |= NyxaMaterial::k_depth_test;
            state &= uint8_t(~NyxaMaterial::k_depth_write);
        }
        target.blend_src_rgb = k_blend_alpha[0];
        target.blend_dst_rgb = k_blend_alpha[1];
        target.blend_src_alpha = k_blend_alpha[2];
        target.blend_dst_alpha = k_blend_alpha[3];
    } else {
        // Only opaque draws take part in the shadow map, either way.
        state &= uint8_t(~NyxaMaterial::k_blend);
        state |= NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write;
        if (entity.get_cast_shadow()) pass |= pass_bit::k_casts_shadow;
        if (entity.get_receive_shadow()) pass |= pass_bit::k_receives_shadow;
    }
    // The cull bit is added when the host asks for face culling and is never cleared here.
    if (WorldHost* host = get_world_host(); host && host->get_cull_face()) target.cull_flags |= k_cull_clockwise;
    // Bit 6 follows the entity's record flag on every call: cleared when the flag is set, set when
    // it is not.
    state = entity.get_record_flag() ? uint8_t(state & ~k_not_recorded) : uint8_t(state | k_not_recorded);
    target.state_flags = state;
    // Only the bits in k_own_pass_bits are replaced. For example, a material carrying an outline
    // bit keeps it while its opaque bit flips to transparent.
    target.pass_bits = (target.pass_bits & ~k_own_pass_bits) | pass;
}

// Returns -1 when there is no GL material or no shader, and a negative uniform location as it is.
// When the slot already wraps the same GL name nothing is replaced, so calling this every frame
// makes no new textures.
int MeshRenderComponent::bind_gl_texture(const std::string& sampler, uint32_t gl_name) {
    const std::shared_ptr<Shader> shader = gl_material ? gl_material->get_shader() : nullptr;
    if (!shader) return -1;
    const int location = shader->get_uniform_location(sampler);
    if (location < 0) return location;
    const Texture* current = gl_material->find_texture(sampler);
    if (current && current->get_texture_id() == gl_name) return location;
    // A new wrapper is made only when the name differs; it replaces the slot's texture when the
    // sampler has one, and is added otherwise.
    auto wrapped = std::make_shared<Texture>(gl_name);
    if (current) {
        gl_material->replace_texture(wrapped, sampler);
    } else {
        gl_material->add_texture(wrapped, sampler);
    }
    return location;
}

}  // namespace ae

/*
 * Feeds the scene drawn so far to materials that sample it, and blends the pass's own colour over
 * its view. Before drawing, publish_pass_textures takes the source target's colour and depth,
 * wraps each once under its fixed name, and sets it on every material in the matching map. Then
 * composite runs.
 */
#include "engine/rendering/render/render_color_pass.h"

#include "engine/rendering/render/full_screen.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {

const HashedName k_color_pass_texture("RenderColorPass");
const HashedName k_depth_pass_texture("RenderDepthPass");
const HashedName k_full_screen("full_screen");
const HashedName k_input_sampler("s_input");

// Each map entry sets the same wrapped texture under that material's own sampler name, so one
// texture can feed several samplers.
void publish(NyxaResourceSystem& resources, gfx::TextureHandle texture, const HashedName& key,
             const TextureCreateInfo& info, const std::map<std::shared_ptr<NyxaMaterial>, std::string>& materials) {
    const GpuTextureRef wrapped = resources.wrap_texture(texture, key, info.width, info.height);
    for (const auto& entry : materials) entry.first->set_texture(wrapped, entry.second.c_str());
}

}  // namespace

// Clearing drops the pass's references to the registered materials.
RenderColorPass::~RenderColorPass() {
    _color_map.clear();
    _depth_map.clear();
}

void RenderColorPass::register_material(const std::shared_ptr<NyxaMaterial>& material, const std::string& sampler,
                                        bool depth) {
    if (!material) return;
    auto& map = depth ? _depth_map : _color_map;
    // Without this erase, emplace would leave an existing entry alone and the earlier sampler
    // would stay.
    map.erase(material);
    map.emplace(material, sampler);
}

void RenderColorPass::publish_pass_textures() {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    // With no source or no resource system yet, the materials keep whatever textures they were
    // last given.
    if (!_source || !resources) return;
    publish(*resources, _source->get_color(), k_color_pass_texture, _source->get_color_info(), _color_map);
    publish(*resources, _source->get_depth(), k_depth_pass_texture, _source->get_depth_info(), _depth_map);
}

void RenderColorPass::composite() {
    NyxaRenderSystem* system = NyxaRenderSystem::get_instance();
    // Slot 0 is the built-in shader database; with no render system or no database yet loaded,
    // nothing is drawn.
    const ShaderDatabaseRef db = system ? system->get_shader_database(0) : nullptr;
    if (!db) return;
    const gfx::ProgramHandle program = db->get_program(k_full_screen, {});
    if (!gfx::is_valid(program)) return;
    const TextureCreateInfo& info = get_color_info();
    // A clear value of 0 leaves the view's contents in place, so the alpha blend goes over what is
    // already drawn there.
    gfx::set_view_clear(k_composite_view, 0);
    gfx::set_view_rect(k_composite_view, 0, 0, info.width, info.height);
    gfx::set_view_transform(k_composite_view, nullptr, full_screen_projection());
    // The found sampler packs the texture stage in the upper 16 bits and the uniform handle in the
    // lower 16. For example, 0x00020007 sets stage 2 through uniform handle 7.
    const uint32_t sampler = db->find_sampler(k_input_sampler);
    if ((sampler & 0xFFFF) == ShaderDatabase::k_no_sampler) return;
    gfx::set_texture(uint8_t(sampler >> 16), gfx::UniformHandle{uint16_t(sampler & 0xFFFF)}, get_color());
    submit_full_screen(k_composite_view, program, gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_BLEND_ALPHA,
                       info.width, info.height);
}

}  // namespace ae

/*
 * These thin helpers sit over the shader database. Each looks up a uniform, sampler or program by
 * hashed name and hands it to the device, and does nothing when the name is unknown.
 */
#include "engine/rendering/render/render_uniforms.h"

#include "engine/rendering/render/nyxa_render_system.h"

namespace ae {

ShaderDatabaseRef main_shader_database() {
    NyxaRenderSystem* system = NyxaRenderSystem::get_instance();
    // This is database 0 of the render system, or null when there is no render system instance.
    return system ? system->get_shader_database(0) : nullptr;
}

void upload_uniform(const ShaderDatabase& db, const HashedName& name, const void* data, uint16_t num) {
    const ShaderUniform found = db.find_uniform(name);
    if (gfx::is_valid(found.handle)) gfx::set_uniform(found.handle, data, num);
}

void bind_sampler(const ShaderDatabase& db, const HashedName& name, gfx::TextureHandle texture) {
    const uint32_t sampler = db.find_sampler(name);
    // The looked-up value packs the stage in its upper 16 bits and the uniform handle in its lower
    // 16: 0x00020005 gives stage 2 and handle 5.
    if ((sampler & 0xFFFF) == ShaderDatabase::k_no_sampler) return;
    gfx::set_texture(uint8_t(sampler >> 16), gfx::UniformHandle{uint16_t(sampler & 0xFFFF)}, texture);
}

gfx::ProgramHandle find_program(ShaderDatabase& db, const HashedName& name) { return db.get_program(name, {}); }

}  // namespace ae

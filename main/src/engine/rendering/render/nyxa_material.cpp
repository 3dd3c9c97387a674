/*
 * Turns a material's settings into the device's uniforms, textures and state for one draw, and
 * keeps the stores these come from. Free uniforms live in one flat vector of 4-float vectors, and
 * a name-keyed map gives each uniform's first vector and element count; a uniform's run is fixed
 * when its name is first stored, and later stores overwrite it in place. Texture slots keep the
 * order they were added in and are matched by sampler string, and the ten known samplers also set
 * or clear a flag in texture_used. The shader database is fetched again through the render system
 * on each call, never held. apply stores the parameter uniforms first, so the map already holds
 * this draw's values when it is walked.
 */
#include "engine/rendering/render/nyxa_material.h"

#include <algorithm>
#include <cstring>

#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {

// The index of a sampler here is its entry in "u_tex_used", which the mesh shader tests before
// sampling; entries 10 and 11 pad the three vectors.
const HashedName k_known_samplers[NyxaMaterial::k_known_sampler_count] = {
    "s_texColor",       "s_texNormal",    "s_occlusion", "s_texEmissive", "s_metallicRoughness",
    "s_cubeIrradiance", "s_cubeRadiance", "s_dfgLut",    "s_texSheen",    "s_texSubsurface",
};

// The blend type is the index; the 30th entry ends the table.
const char* const k_blend_names[30] = {
    "OPAQUE",      "BLEND",    "Added",      "Average",     "Darken",    "Multiply",  "ColorBurn", "LinearBurn",
    "Lighten",     "Screen",   "ColorDodge", "LinearDodge", "Overlay",   "SoftLight", "HardLight", "VividLight",
    "LinearLight", "PinLight", "HardMix",    "Difference",  "Exclusion", "Subtract",  "Divide",    "Negation",
    "Glow",        "Reflect",  "Phoenix",    "SnowColor",   "SnowHue",   "",
};

// Samplers that always show a texture the renderer keeps under a fixed name, when it exists.
struct FixedSampler {
    HashedName sampler;
    HashedName texture;
};
// When a slot for one of these samplers exists and the shader has it, bind_textures rebinds it at
// every draw to the resource system's texture of the paired name.
const FixedSampler k_fixed_samplers[] = {
    {"s_cameraBackground", "cameraBackground"},
    {"s_segmentMask", "segmentMask"},
    {"s_lastDrawTex", "lastDrawTex"},
};

// Sent as three vectors taken from the 12 floats of texture_used, one flag per known sampler
// index.
const HashedName k_tex_used("u_tex_used");
const HashedName k_nyxa_blend("NYXA_BLEND");
const HashedName k_nyxa_enabled("NYXA_ENABLED");
// The same name as a fixed sampler, so the slot a shader blend adds is filled with the last drawn
// picture at draw time.
const char* const k_last_draw_sampler = "s_lastDrawTex";

// A linear search of the ten names; samplers outside the table, the fixed ones included, give -1
// and set no flag.
int known_sampler_index(const HashedName& sampler) {
    for (int i = 0; i < NyxaMaterial::k_known_sampler_count; ++i) {
        if (k_known_samplers[i] == sampler) return i;
    }
    return -1;
}

// Types 2 through 28 inclusive; 0 and 1 are handled by set_blend_type itself.
bool is_shader_blend(int type) {
    return type >= NyxaMaterial::k_first_shader_blend && type <= NyxaMaterial::k_last_blend;
}

// A factor code (0 zero ... 12 one minus blend factor) as the device's blend factor.
uint64_t blend_factor(uint32_t code) { return (uint64_t(code) + 1) << gfx::STATE_BLEND_SHIFT; }

}  // namespace

NyxaMaterial::NyxaMaterial() = default;
NyxaMaterial::NyxaMaterial(const std::string& material_name) : name(material_name) {}
// A null name gives an empty one rather than constructing a string from null.
NyxaMaterial::NyxaMaterial(const char* material_name) : name(material_name ? material_name : "") {}

ShaderDatabaseRef NyxaMaterial::database() const {
    NyxaRenderSystem* system = NyxaRenderSystem::get_instance();
    // Only the low bit picks the database, so slot 2 reads database 0 and slot 3 reads database 1;
    // with no render system the result is null.
    return system ? system->get_shader_database(shader_db_slot & 1) : nullptr;
}

bool NyxaMaterial::shader_has_uniform(const std::string& uniform) const {
    const ShaderDatabaseRef db = database();
    // Reports what the shader declares, not what this material has stored.
    return db && gfx::is_valid(db->find_uniform(uniform.c_str()).handle);
}

// Updating an existing uniform needs no database, so stored uniforms can still be overwritten when
// database() is null; only a new name is checked against the database.
void NyxaMaterial::store_uniform(const ShaderDatabase* db, std::string_view uniform, uint16_t count,
                                 uint16_t vectors_per_element, const float* vectors) {
    // A null pointer or a zero count stores nothing, so a name first stored with count 0 never
    // gets an entry.
    if (!vectors || count == 0) return;
    const auto found = uniforms.find(uniform);
    if (found != uniforms.end()) {
        // The run was sized when the uniform was first stored; a longer update stops at its end.
        const MaterialUniform& entry = found->second;
        const size_t written =
            std::min(size_t(count) * vectors_per_element, size_t(entry.count) * entry.vectors_per_element);
        for (size_t v = 0; v < written; ++v) {
            std::copy(vectors + v * 4, vectors + v * 4 + 4, uniform_values[entry.first + v].begin());
        }
        return;
    }
    if (!db) return;
    // The map is keyed by std::string, and the hash is built from a null-terminated copy of the
    // view.
    const std::string text(uniform);
    const HashedName key(text.c_str());
    if (!gfx::is_valid(db->find_uniform(key).handle)) return;
    const size_t added = size_t(count) * vectors_per_element;
    // Keeps every entry's first vector within 16 bits. Example: 65530 vectors already stored plus
    // one mat4 (4 vectors) gives 65534 and fits; plus two mat4s gives 65538 and is refused.
    if (uniform_values.size() + added > k_max_uniform_vectors) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
               "material %s: uniform %s of %zu vectors would pass the %zu a material holds\n", name.text.c_str(),
               text.c_str(), added, k_max_uniform_vectors);
        return;
    }
    MaterialUniform entry;
    entry.key = key;
    entry.count = count;
    // Taken before appending, so it indexes the first of the vectors pushed below.
    entry.first = uint16_t(uniform_values.size());
    entry.vectors_per_element = vectors_per_element;
    for (size_t v = 0; v < added; ++v) {
        uniform_values.push_back({vectors[v * 4], vectors[v * 4 + 1], vectors[v * 4 + 2], vectors[v * 4 + 3]});
    }
    uniforms.emplace(text, entry);
}

void NyxaMaterial::set_uniform(const std::string& uniform, uint16_t count, const float* vectors) {
    store_uniform(database().get(), uniform, count, 1, vectors);
}

// Each float fills the x of its own vector. Example: values {0.5, 2} with count 2 become
// (0.5,0,0,0) and (2,0,0,0).
void NyxaMaterial::set_uniform_floats(const std::string& uniform, uint16_t count, const float* values) {
    if (!values) return;
    std::vector<float> vectors(size_t(count) * 4, 0.0f);
    for (size_t i = 0; i < count; ++i) vectors[i * 4] = values[i];
    set_uniform(uniform, count, vectors.data());
}

void NyxaMaterial::set_uniform_mat4(const std::string& uniform, uint16_t count, const float* matrices) {
    // The entry keeps `count` as its element count while taking four vectors per matrix, so apply
    // hands the device `count` matrices.
    store_uniform(database().get(), uniform, count, 4, matrices);
}

// The pointer points into the vector store, so storing a new uniform afterwards, which appends,
// may move the data it points at.
const float* NyxaMaterial::get_uniform(const std::string& uniform, uint16_t* count) const {
    const auto found = uniforms.find(uniform);
    if (found == uniforms.end()) return nullptr;
    if (count) *count = found->second.count;
    return uniform_values[found->second.first].data();
}

// Nothing is stored: the data goes to the device at once and apply will not send it again.
void NyxaMaterial::upload_uniform(const std::string& uniform, uint16_t count, const float* data) const {
    const ShaderDatabaseRef db = database();
    if (!db || !data) return;
    const ShaderUniform found = db->find_uniform(uniform.c_str());
    if (gfx::is_valid(found.handle)) gfx::set_uniform(found.handle, data, count);
}

// An existing slot gets its texture replaced and its flag left as it is; only a new slot raises
// the flag of a known sampler.
void NyxaMaterial::set_texture(GpuTextureRef texture, const char* sampler) {
    if (!sampler) return;
    for (MaterialTextureSlot& slot : textures) {
        if (slot.sampler == sampler) {
            slot.texture = std::move(texture);
            return;
        }
    }
    MaterialTextureSlot slot{std::move(texture), sampler, HashedName(sampler)};
    const int known = known_sampler_index(slot.sampler_key);
    // Example: a first "s_texNormal" slot sets texture_used[1] to 1.
    if (known >= 0) texture_used[size_t(known)] = 1.0f;
    textures.push_back(std::move(slot));
}

GpuTextureRef NyxaMaterial::get_texture(const char* sampler) const {
    if (!sampler) return nullptr;
    for (const MaterialTextureSlot& slot : textures) {
        if (slot.sampler == sampler) return slot.texture;
    }
    return nullptr;
}

bool NyxaMaterial::has_texture(const char* sampler) const {
    return sampler && std::any_of(textures.begin(), textures.end(),
                                  [&](const MaterialTextureSlot& slot) { return slot.sampler == sampler; });
}

void NyxaMaterial::remove_texture(const char* sampler) {
    if (!sampler) return;
    const auto found = std::find_if(textures.begin(), textures.end(),
                                    [&](const MaterialTextureSlot& slot) { return slot.sampler == sampler; });
    if (found == textures.end()) return;
    const int known = known_sampler_index(found->sampler_key);
    textures.erase(found);
    // The index is taken before erase because erase invalidates `found`; only the first matching
    // slot is removed.
    if (known >= 0) texture_used[size_t(known)] = 0.0f;
}

// Index 29 of the table is outside 0..28, so it is never returned.
const char* NyxaMaterial::blend_type_name(int type) {
    return type >= 0 && type <= k_last_blend ? k_blend_names[type] : nullptr;
}

// Compared exactly and only over 0..28, so an empty or unknown name leaves the blend type as it
// was.
void NyxaMaterial::set_blend_type_by_name(const std::string& blend_name) {
    for (int type = 0; type <= k_last_blend; ++type) {
        if (blend_name == k_blend_names[type]) return set_blend_type(type);
    }
}

// The type is stored even when it is outside every case below, so get_blend_type then returns a
// type that changed no state.
void NyxaMaterial::set_blend_type(int type) {
    blend_type = type;
    // Opaque only clears the transparent flag; the blend bits and factors are not touched.
    if (type == 0) {
        params.transparent = 0;
        return;
    }
    if (type != 1 && !is_shader_blend(type)) return;
    params.transparent = 1;
    if (type == 1) {
        blend_src_rgb = 4;
        blend_dst_rgb = 5;
        blend_src_alpha = 1;
        blend_dst_alpha = 1;
    } else {
        // The shader composites over the last picture itself; the destination must not add to it.
        blend_dst_rgb = 0;
        // The define selects the shader variant that does the compositing.
        defines[k_nyxa_blend] = k_nyxa_enabled;
        // A null texture is enough: bind_textures fills this slot with the last drawn picture, and
        // since the sampler is not a known one no texture_used flag changes.
        set_texture(nullptr, k_last_draw_sampler);
    }
    // The high four bits are kept and the low four are replaced, which clears depth write.
    // Example: the default 0x4C becomes 0x47.
    state_flags = uint8_t((state_flags & 0xF0) | k_blend | k_separate_alpha | k_depth_test);
}

gfx::ProgramHandle NyxaMaterial::get_program() const {
    const ShaderDatabaseRef db = database();
    // Without a database the handle is default-constructed, which is invalid.
    return db ? db->get_program(program, defines) : gfx::ProgramHandle();
}

bool NyxaMaterial::program_is_known() const {
    const ShaderDatabaseRef db = database();
    // A variant of -1 means the database has no such program for these defines.
    return db && db->select_variant(program, defines).variant >= 0;
}

void NyxaMaterial::store_vec4(const ShaderDatabase* db, std::string_view uniform, float x, float y, float z, float w) {
    const float vector[4] = {x, y, z, w};
    store_uniform(db, uniform, 1, 1, vector);
}

// Runs at every full apply: the first run adds whichever names the database knows, and later runs
// overwrite those runs in place.
void NyxaMaterial::store_parameter_uniforms(const ShaderDatabase* db) {
    const MaterialParams& p = params;
    store_uniform(db, "u_base_color", 1, 1, p.base_color);
    store_uniform(db, "u_tex_flip", 1, 1, tex_flip.data());
    store_vec4(db, "u_metallicRoughness", p.roughness, p.metallic, 0, 0);
    store_vec4(db, "u_clearCoat", p.clear_coat, p.clear_coat_roughness, 0, 0);
    store_uniform(db, "u_anisotropy", 1, 1, p.anisotropy);
    store_vec4(db, "u_sheenColor", p.sheen_color[0], p.sheen_color[1], p.sheen_color[2], p.sheen_enabled ? 1.0f : 0.0f);
    store_vec4(db, "u_subsurfaceColor", p.subsurface_color[0], p.subsurface_color[1], p.subsurface_color[2],
               p.subsurface_enabled ? 1.0f : 0.0f);
    store_vec4(db, "u_map_intensity", state_floats[2], 0, 0, 0);
    // Written through `params`, so the stored block keeps the 1 after this call.
    if (params.use_global_material) params.global_material[2] = 1.0f;
    store_uniform(db, "u_global_material", 1, 1, p.global_material);
    store_uniform(db, "u_blinnPhongSpecular", 1, 1, p.blinn_phong_specular);
    // Once stored, u_blinnPhong stays in the map and keeps being sent by apply even after the
    // shading model changes.
    if (shading_model == 1) store_vec4(db, "u_blinnPhong", p.blinn_phong[0], p.blinn_phong[1], 0, 0);
    if (is_shader_blend(blend_type)) {
        // Example: a 720 by 1280 preview with blend type 5 stores (720, 1280, 0, 4).
        store_vec4(db, "u_blendType", float(get_preview_width()), float(get_preview_height()), 0,
                   float(blend_type - 1));
    } else {
        store_vec4(db, "u_blendType", 0, 0, 0, 0);
    }
}

// find_sampler packs the texture stage in the high 16 bits and the uniform handle in the low 16;
// samplers the shader lacks are skipped.
void NyxaMaterial::bind_textures(const ShaderDatabase& db) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    for (MaterialTextureSlot& slot : textures) {
        const uint32_t sampler = db.find_sampler(slot.sampler_key);
        if ((sampler & 0xFFFF) == ShaderDatabase::k_no_sampler) continue;
        for (const FixedSampler& fixed : k_fixed_samplers) {
            if (fixed.sampler != slot.sampler_key || !resources) continue;
            GpuTextureRef texture = resources->find_texture(fixed.texture);
            // The slot itself takes the fixed texture, so it survives later draws; when none is
            // live, the slot keeps what it had.
            if (is_live(texture)) slot.texture = std::move(texture);
        }
        GpuTextureRef bound = slot.texture;
        // A null or dead texture is replaced for this draw only by the resource system's
        // transparent one; if even that is missing, the sampler stays unbound.
        if (!is_live(bound)) bound = resources ? resources->find_texture(NyxaResourceSystem::k_transparent) : nullptr;
        if (!is_live(bound)) continue;
        gfx::set_texture(uint8_t(sampler >> 16), gfx::UniformHandle{uint16_t(sampler & 0xFFFF)}, bound->handle,
                         gfx::SAMPLER_FROM_TEXTURE);
    }
}

void NyxaMaterial::apply(bool state_only) {
    if (!state_only) {
        const ShaderDatabaseRef db = database();  // held for the whole call
        // With no database, only uniforms already in the map are updated and nothing is uploaded,
        // but the state below is still set.
        store_parameter_uniforms(db.get());
        if (db) {
            const ShaderUniform used = db->find_uniform(k_tex_used);
            if (gfx::is_valid(used.handle)) gfx::set_uniform(used.handle, texture_used.data(), 3);
            for (const auto& named : uniforms) {
                const MaterialUniform& entry = named.second;
                const ShaderUniform found = db->find_uniform(entry.key);
                if (gfx::is_valid(found.handle)) {
                    // entry.count is in elements, so mat4 entries send `count` matrices from their
                    // first vector.
                    gfx::set_uniform(found.handle, uniform_values[entry.first].data(), entry.count);
                }
            }
            bind_textures(*db);
        }
    }
    // Set even when `state_only` skips everything else.
    gfx::set_state(render_state(), 0);
}

// Example: the default state_flags 0x4C with pass_bits 0 and cull_flags 0 give MSAA, RGB and alpha
// writes, depth test less and depth write.
uint64_t NyxaMaterial::render_state() const {
    uint64_t state = gfx::STATE_MSAA;
    if (!(pass_bits & k_pass_no_color)) state |= gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A;
    if (state_flags & k_blend) {
        if (state_flags & k_separate_alpha) {
            state |= gfx::state_blend_func_separate(blend_factor(blend_src_rgb), blend_factor(blend_dst_rgb),
                                                    blend_factor(blend_src_alpha), blend_factor(blend_dst_alpha));
        } else {
            state |= gfx::state_blend_func(blend_factor(blend_src_rgb), blend_factor(blend_dst_rgb));
        }
        // The shader blend modes also switch on independent blending.
        if (is_shader_blend(blend_type)) state |= gfx::STATE_BLEND_INDEPENDENT;
    }
    // Cases made before face tracking came in relied on depth testing whatever they asked for; the
    // versions compare byte by byte, as those cases were told.
    if ((state_flags & k_depth_test) || Constants::compatible_version < Constants::face_ar_version) {
        state |= gfx::STATE_DEPTH_TEST_LESS;
    }
    // OR-ed in, so extra_state can add bits but never clear the ones set above.
    state |= extra_state;
    if (state_flags & k_depth_write) state |= gfx::STATE_WRITE_Z;
    // With both bits set, both cull flags go in.
    if (cull_flags & 0x1) state |= gfx::STATE_CULL_CW;
    if (cull_flags & 0x2) state |= gfx::STATE_CULL_CCW;
    return state;
}

}  // namespace ae

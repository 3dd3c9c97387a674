// The draw passes: camera set-up, lit and unlit draws, the shadow map, outlines and morph feedback.
#include <cmath>

#include <glm/matrix.hpp>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/render/bloom_chain.h"
#include "engine/rendering/render/camera_projection.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/render_uniforms.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

namespace {

// Hashed once when the library loads; the passes look uniforms, samplers, programs and define keys
// and values up by these hashes.
const HashedName k_camera_position("u_cameraPosition");
const HashedName k_shadow_map("s_shadowMap");
const HashedName k_shadow_cast("u_shadow_cast");
const HashedName k_shadow_uniform("u_shadow_uniform");
const HashedName k_shadow_simple("shadow_simple");
const HashedName k_outline("outline");
const HashedName k_mesh_type("NYXA_MESH_TYPE");
const HashedName k_mesh_rigid("NYXA_MESH_RIGID");
const HashedName k_mesh_lighting("NYXA_MESH_LIGHTING");
const HashedName k_lighting_none("NYXA_LIGHTING_NONE");
const HashedName k_shadow_mapping("NYXA_SHADOW_MAPPING");
const HashedName k_enabled("NYXA_ENABLED");

// Depth only, nearest wins, back faces of the light's view culled; every caster draws with it.
constexpr uint64_t k_shadow_state =
    gfx::STATE_WRITE_Z | gfx::STATE_DEPTH_TEST_LESS | gfx::STATE_CULL_CW | gfx::STATE_MSAA;

// The two glow-bloom views: setup_camera_view shrinks their rects by the bloom quality divisor,
// and draw_outlines keeps only glowing materials in them.
bool is_glow_draw_view(gfx::ViewId view) {
    return view == SceneRenderer::k_glow_opaque_view || view == SceneRenderer::k_glow_transparent_view;
}

// The lit views whose mode draw_lit sets to scene_view_mode(); draw_lit leaves the mode of any
// other view as it was.
bool is_sequential_lit_view(gfx::ViewId view) {
    return view == SceneRenderer::k_opaque_view || view == SceneRenderer::k_color_pass_view ||
           view == SceneRenderer::k_transparent_view || view == SceneRenderer::k_screen_opaque_a_view ||
           view == SceneRenderer::k_screen_transparent_a_view;
}

// Float to int for view rects: a value the type cannot hold (or NaN) is 0.
int rect_int(float value) { return std::isfinite(value) && std::fabs(value) < 1.0e9f ? int(value) : 0; }

// A key missing from `from` leaves `into` as it was, so a shared material keeps the value the
// previous entry copied (or its initial one).
void copy_define(ShaderDefineChoices& into, const ShaderDefineChoices& from, const HashedName& key) {
    const auto found = from.find(key);
    if (found != from.end()) into[key] = found->second;
}

}  // namespace

// Sequential keeps the order of submission, so a DrawList's order is its draw order; Default lets
// the device group draws by program.
gfx::ViewMode::Enum scene_view_mode() {
    return Constants::version < Constants::future_version ? gfx::ViewMode::Sequential : gfx::ViewMode::Default;
}

// Sets the view rect from the camera's viewport, uploads the camera position and hands the
// matrices to the render system, where draw_entry reads them; with a null camera nothing at all
// changes.
void SceneRenderer::setup_camera_view(const CameraEntry* camera, RenderSystem* system, gfx::ViewId view) {
    if (!camera) return;
    // Only width and height are divided; the origin is kept. For example, a 1080×1920 viewport at
    // (0, 0) with a divisor of 2 gives a 540×960 rect at (0, 0).
    const float divisor = is_glow_draw_view(view) ? float(BloomChain::quality_divisor(AREngineConfigs::get_instance()->get_config_int(
                                                        CFG_EFFECT_BLOOM_QUALITY)))
                                                  : 1.0f;
    const auto& viewport = camera->viewport;
    gfx::set_view_rect(view, rect_int(viewport[0]), rect_int(viewport[1]), rect_int(viewport[2] / divisor),
                       rect_int(viewport[3] / divisor));
    // The aspect comes from the renderer's size, not the viewport's; a zero height gives 1 instead
    // of dividing by zero.
    const float aspect = _height != 0 ? float(_width) / float(_height) : 1.0f;
    const glm::mat4 projection = camera_projection(camera->projection_type, camera->values, aspect);
    // The translation column of the inverse view matrix is the camera's position in world space.
    const glm::vec4 position = glm::inverse(camera->view)[3];
    if (const ShaderDatabaseRef db = main_shader_database()) upload_uniform(*db, k_camera_position, &position);
    if (system) {
        system->projection_matrix = projection;
        system->view_matrix = camera->view;
    }
}

// Per draw: vertex and index buffers, material state, model transforms, then for lit non-plain
// entries the shadow sampler and matrix, then the view transform, then the submit.
void SceneRenderer::draw_entry(const MeshDrawEntry& entry, bool lit, const LightEntry* shadow_light,
                               RenderSystem* system, gfx::ViewId view) {
    NyxaMaterial& material = *entry.material;
    bind_mesh_buffers(*entry.mesh);
    material.apply(entry.plain);
    set_draw_transforms(entry);
    if (lit && !entry.plain) {
        const SharedRenderTargets& shared = *get_shared_render_targets();
        const ShaderDatabaseRef db = main_shader_database();
        // The shadow map is bound only for a material that receives shadows, while shadows are on
        // and a shadow target exists; a plain entry skips it even in a lit pass.
        if (db && (material.pass_bits & pass_bit::k_receives_shadow) && shared.shadow_enabled && shared.shadow_target) {
            bind_sampler(*db, k_shadow_map, shared.shadow_target->get_color());
        }
        if (db && shadow_light) {
            // Takes a vertex of this mesh to the shadow map's clip space. `_shadow_projection`
            // holds whatever draw_shadow_casters last stored, or identity before it has run.
            const glm::mat4 shadow_cast = _shadow_projection * shadow_light->view * entry.model;
            upload_uniform(*db, k_shadow_cast, &shadow_cast);
        }
    }
    // The view transform is set again for each draw from the matrices setup_camera_view (or
    // earlier code) left in the system.
    if (system) {
        gfx::set_view_transform(view, &system->view_matrix, &system->projection_matrix);
    } else {
        gfx::set_view_transform(view, nullptr, nullptr);
    }
    const gfx::ProgramHandle program = material.get_program();
    // A draw with an invalid program is still submitted; report_unknown_program decides whether to
    // log.
    if (!gfx::is_valid(program)) report_unknown_program(material);
    gfx::submit(view, program);
}

void SceneRenderer::report_unknown_program(const NyxaMaterial& material) {
    // The device leaves such draws out without a word, every frame, so a mesh would be missing from
    // the picture with nothing to say why (a case whose common configuration does not map its
    // node's shader role leaves the material on a name no program has). A program that failed to
    // build was reported when the device refused it.
    if (material.program_is_known()) return;
    // Joins the low bit of the database slot (as bit 32) with the program name's hash, so the same
    // name gets its own line for each value of that bit.
    const uint64_t key = (uint64_t(material.shader_db_slot & 1) << 32) | material.program.hash;
    // `insert` gives false for a key already in the set, which means this name was reported
    // already.
    if (!_unknown_programs_reported.insert(key).second) return;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "meshes of material \"%s\" are not drawn: its shader database has no such program\n",
           material.get_name().c_str());
}

// Uploads the lights and draws each entry lit. An empty list returns before anything, so
// `_light_counts` keeps what the previous lit draw wrote.
void SceneRenderer::draw_lit(const DrawList& entries, const std::vector<LightEntry>& lights, const CameraEntry* camera,
                             RenderSystem* system, gfx::ViewId view) {
    if (entries.empty()) return;
    if (is_sequential_lit_view(view)) gfx::set_view_mode(view, scene_view_mode());
    setup_camera_view(camera, system, view);
    SharedRenderTargets& shared = *get_shared_render_targets();
    const ShaderDatabaseRef db = main_shader_database();
    // The arrays are rewritten in the shared record on every call, but uploaded only when a shader
    // database is loaded.
    _light_counts = write_light_arrays(lights, db.get(), shared.lights);
    if (db) upload_light_arrays(_light_counts, shared.lights, *db);
    // The map holds what casting lights drew; a directional light that casts nothing has no
    // picture in it to be compared against.
    const LightEntry* shadow_light = nullptr;
    // The first directional casting light in list order is used; its view matrix is the only one
    // that reaches "u_shadow_cast".
    for (const LightEntry& light : lights) {
        if (light.type == uint8_t(LightType::Directional) && light.params.cast_shadow) {
            shadow_light = &light;
            break;
        }
    }
    for (const MeshDrawEntry* entry : entries) draw_entry(*entry, true, shadow_light, system, view);
}

void SceneRenderer::draw_unlit(const DrawList& entries, const CameraEntry* camera, RenderSystem* system,
                               gfx::ViewId view) {
    if (entries.empty()) return;
    // Unlike draw_lit, every view passed here gets scene_view_mode().
    gfx::set_view_mode(view, scene_view_mode());
    setup_camera_view(camera, system, view);
    for (const MeshDrawEntry* entry : entries) draw_entry(*entry, false, nullptr, system, view);
}

// Draws every caster once for each casting light into the shadow target, with one shared
// depth-only material.
void SceneRenderer::draw_shadow_casters(const DrawList& casters, const std::vector<LightEntry>& casting_lights,
                                        gfx::ViewId view) {
    // The clear and `touch` come before any early return, so the map is cleared each time this
    // runs, even with no casters, no target or no database.
    gfx::set_view_clear(view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, 0, 1.0f, 0);
    gfx::touch(view);
    SharedRenderTargets& shared = *get_shared_render_targets();
    const ShaderDatabaseRef db = main_shader_database();
    if (!shared.shadow_target || !db) return;
    // Made once and then kept in the shared record until release_render_targets drops it.
    if (!shared.shadow_material) {
        shared.shadow_material = std::make_unique<NyxaMaterial>("shadow_simple");
        shared.shadow_material->program = k_shadow_simple;
        shared.shadow_material->defines[k_mesh_type] = k_mesh_rigid;
        shared.shadow_material->defines[k_mesh_lighting] = k_lighting_none;
    }
    NyxaMaterial& shadow = *shared.shadow_material;
    // Program and shadow-mapping define are set again on every call, not only when the material is
    // first made.
    shadow.program = k_shadow_simple;
    shadow.defines[k_shadow_mapping] = k_enabled;
    // All lights draw into the same view and target; `_shadow_projection` is left holding the last
    // light's projection for draw_entry.
    for (const LightEntry& light : casting_lights) {
        _shadow_projection = light.projection;
        gfx::set_view_transform(view, &light.view, &_shadow_projection);
        shared.shadow_target->bind_view(view);
        for (const MeshDrawEntry* entry : casters) {
            bind_mesh_buffers(*entry->mesh);
            set_draw_transforms(*entry);
            upload_uniform(*db, k_shadow_uniform, &shared.shadow_params);
            // The caster's mesh type replaces the default rigid one; a caster without that define
            // keeps the previous caster's choice.
            copy_define(shadow.defines, entry->material->defines, k_mesh_type);
            gfx::set_state(k_shadow_state);
            gfx::submit(view, shadow.get_program());
        }
    }
}

// Draws each entry again with the shared outline material, in the default view mode.
void SceneRenderer::draw_outlines(const DrawList& entries, const CameraEntry* camera, RenderSystem* system,
                                  gfx::ViewId view) {
    if (entries.empty()) return;
    SharedRenderTargets& shared = *get_shared_render_targets();
    if (!shared.outline_material) {
        shared.outline_material = std::make_unique<NyxaMaterial>();
        shared.outline_material->program = k_outline;
        shared.outline_material->defines[k_mesh_type] = k_mesh_rigid;
    }
    NyxaMaterial& outline = *shared.outline_material;
    gfx::set_view_mode(view, gfx::ViewMode::Default);
    bool camera_set = false;
    for (const MeshDrawEntry* entry : entries) {
        // In a glow view, materials without the glow bit are skipped; the camera is set up only
        // once the first entry passes, so a view whose entries are all skipped has no camera set
        // up.
        if (is_glow_draw_view(view) && !(entry->material->pass_bits & pass_bit::k_glow)) continue;
        if (!camera_set) {
            setup_camera_view(camera, system, view);
            camera_set = true;
        }
        // Depth writes are cleared and the opaque bit set on the shared material before every
        // entry.
        outline.state_flags &= uint8_t(~NyxaMaterial::k_depth_write);
        outline.pass_bits |= pass_bit::k_opaque;
        copy_define(outline.defines, entry->material->defines, k_mesh_type);
        bind_mesh_buffers(*entry->mesh);
        outline.apply(true);
        set_draw_transforms(*entry);
        gfx::submit(view, outline.get_program());
    }
}

// Runs each morph feedback program on the feedback view, with its inputs as vertex streams and its
// output as a writable compute buffer.
void SceneRenderer::draw_feedback(const std::vector<FeedbackEntry>& entries) {
    for (const FeedbackEntry& entry : entries) {
        // An entry with more inputs than the device has streams is logged and skipped; the other
        // entries still run.
        if (entry.inputs.size() > gfx::k_max_vertex_streams) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "morph feedback: %zu inputs, at most %u streams; skipped\n",
                   entry.inputs.size(), unsigned(gfx::k_max_vertex_streams));
            continue;
        }
        for (size_t stream = 0; stream < entry.inputs.size(); ++stream) {
            gfx::set_vertex_buffer(uint8_t(stream), entry.inputs[stream]);
        }
        gfx::set_compute_vertex_buffer(0, entry.output, gfx::Access::Write);
        // Uniforms and values are paired by index; the loop stops at the shorter list, so any
        // extra entries are ignored.
        for (size_t u = 0; u < entry.uniforms.size() && u < entry.values.size(); ++u) {
            gfx::set_uniform(entry.uniforms[u], entry.values[u].data(), 4);
        }
        gfx::submit(k_feedback_view, entry.program);
    }
}

}  // namespace ae

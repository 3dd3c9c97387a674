// A particle system's draw: one dynamic mesh a frame holding every live particle as a quad (or a
// point), drawn with the "particle" program in the transparent list; or, for a shader effect, one
// full-screen quad.
#include <algorithm>
#include <cstring>

#include <glm/mat4x4.hpp>

#include "engine/rendering/effect/particle/particle_render_data.h"
#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_system.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

constexpr uint32_t k_vertex_type_particle = 14;
constexpr uint32_t k_vertex_type_position_colour = 5;
constexpr uint32_t k_mode_points = 0;
constexpr uint32_t k_mode_triangles = 4;
// Four corners of seven floats each: the size of _screen_quad and the vertex stride that
// draw_shader_effect uploads.
constexpr uint32_t k_screen_quad_floats = 4 * 7;
// Shader effects are laid out for a portrait 1080 x 1920 screen, whatever the real one is.
constexpr float k_effect_resolution[4] = {1080, 1920, 0, 0};

// Writes one 17-float vertex.
float* put_vertex(float* v, const glm::vec3& position, const glm::vec4& colour, float u, float w,
                  const glm::vec4& tangent, const glm::vec4& bitangent) {
    // Layout: floats 0-2 position, 3-6 colour, 7-8 texture coordinate, 9-12 tangent, 13-16
    // bitangent; the returned pointer lies just past the vertex, so calls chain.
    std::memcpy(v, &position[0], 3 * sizeof(float));
    std::memcpy(v + 3, &colour[0], 4 * sizeof(float));
    v[7] = u;
    v[8] = w;
    std::memcpy(v + 9, &tangent[0], 4 * sizeof(float));
    std::memcpy(v + 13, &bitangent[0], 4 * sizeof(float));
    return v + ParticleSystem::k_vertex_floats;
}

}  // namespace

// Mode 0 only clears the blend flag and leaves the blend factors as they were; every other mode
// sets the flag, then picks factors. Only modes 4 and 5 touch the separate-alpha flag.
void ParticleSystem::apply_blend_mode(const ParticleBlend& blend, NyxaMaterial& m) {
    if (blend.mode == 0) {
        m.state_flags &= static_cast<uint8_t>(~NyxaMaterial::k_blend);
        return;
    }
    m.state_flags |= NyxaMaterial::k_blend;
    switch (blend.mode) {
        case 1: m.blend_src_rgb = 4, m.blend_dst_rgb = 5; break;
        case 3: m.blend_src_rgb = 0, m.blend_dst_rgb = 2; break;
        case 4:
            m.state_flags |= NyxaMaterial::k_separate_alpha;
            m.blend_src_rgb = 1, m.blend_dst_rgb = 3;
            m.blend_src_alpha = 0, m.blend_dst_alpha = 1;
            break;
        case 5:
            if (blend.separate_alpha) {
                m.state_flags |= NyxaMaterial::k_separate_alpha;
            } else {
                m.state_flags &= static_cast<uint8_t>(~NyxaMaterial::k_separate_alpha);
            }
            // Mode 5 copies all four factors from the blend record unchanged.
            m.blend_src_rgb = uint32_t(blend.src_rgb), m.blend_dst_rgb = uint32_t(blend.dst_rgb);
            m.blend_src_alpha = uint32_t(blend.src_alpha), m.blend_dst_alpha = uint32_t(blend.dst_alpha);
            break;
        default: m.blend_src_rgb = 4, m.blend_dst_rgb = 1; break;  // additive, and any unknown mode
    }
}

// An IMU type of 1 gives an up vector of +y, 0 gives +z, and any other value a zero vector. The
// camera position goes out with w = 1, and the parameters pass through unchanged.
void ParticleSystem::set_camera_uniforms(const glm::vec4& parameters, const glm::vec3& camera_position) {
    const auto imu = static_cast<int32_t>(parameters.y);
    const glm::vec4 up = imu == 1 ? glm::vec4(0, 1, 0, 0) : imu == 0 ? glm::vec4(0, 0, 1, 0) : glm::vec4(0);
    const glm::vec4 camera(camera_position, 1.0f);
    _material->set_uniform_vec4("u_cameraUp", &up[0]);
    _material->set_uniform_vec4("u_modelCameraPosition", &camera[0]);
    _material->set_uniform_vec4("u_billboardImuType", &parameters[0]);
}

// `v` must have room for 4 * live count * 17 floats. Stretching only happens for a non-zero
// billboard type, and an unknown stretch type leaves g at 0, so both factors clamp to 1.
void ParticleSystem::build_quad_vertices(float* v, const glm::vec3& camera_position) const {
    const ParticleRenderData& r = *_render_data;
    const std::vector<float>& uv_table = r.get_uv_table();
    const float align = static_cast<float>(r.spin_align);
    for (uint32_t i = 0; i < _live_count; ++i) {
        const Particle& p = _particles[i];
        const float half = p.size * 0.5f;
        float fx = 1, fy = 1;
        if (r.billboard_type != 0) {
            float g = 0;
            switch (r.stretch_type) {
                case 2: g = 1; break;
                case 1: g = glm::length(p.velocity); break;
                case 0: g = glm::length(camera_position - p.position); break;
                default: break;
            }
            // The clamp means stretching only ever grows a quad. For example, size 2, speed 3 and
            // stretch type 1 with scale x 0.5 give g * 0.5 = 1.5, so hx = 1 * 1.5 = 1.5; a product
            // below 1 leaves hx at 1.
            fx = std::max(g * r.stretch_scale.x, 1.0f);
            fy = std::max(g * r.stretch_scale.y, 1.0f);
        }
        const float hx = half * fx, hy = half * fy;
        // Without an atlas table the quad shows the whole texture.
        float uv[4] = {0, 0, 1, 1};
        // The table holds four floats per frame, so frame 2 reads floats 8 to 11 and needs at
        // least 12 entries. uv[0]/uv[2] are the left/right u, and uv[3]/uv[1] are the v of the
        // lower/upper corners.
        if (size_t(p.frame) * 4 + 4 <= uv_table.size()) std::memcpy(uv, &uv_table[size_t(p.frame) * 4], sizeof(uv));
        // All four corners share the particle's position. The tangent carries the corner offset in
        // xy and the spin angle in w, and the bitangent carries the velocity and the spin
        // alignment, for the shader to expand.
        const glm::vec4 bitangent(p.velocity, align);
        // Corner order: lower-left, lower-right, upper-left, upper-right; the six indices per
        // particle in the index data index into these.
        v = put_vertex(v, p.position, p.color, uv[0], uv[3], {-hx, -hy, 0, p.spin_angle}, bitangent);
        v = put_vertex(v, p.position, p.color, uv[2], uv[3], {hx, -hy, 0, p.spin_angle}, bitangent);
        v = put_vertex(v, p.position, p.color, uv[0], uv[1], {-hx, hy, 0, p.spin_angle}, bitangent);
        v = put_vertex(v, p.position, p.color, uv[2], uv[1], {hx, hy, 0, p.spin_angle}, bitangent);
    }
}

void ParticleSystem::draw() {
    if (!_loaded) return;
    Scene* scene = world_current_scene();
    // Without a perspective camera there are no matrices to draw with: nothing is drawn this frame.
    CameraComponent* camera = scene ? scene->find_active_camera(PROJECTION_PERSPECTIVE) : nullptr;
    if (!camera) return;
    if (_shader_effect) {
        draw_shader_effect();
        draw_sub_systems();
        return;
    }
    // The camera's matrices go into the shared RenderSystem instance; submit_particles later reads
    // view_matrix from it, so this must run first.
    RenderSystem& matrices = *RenderSystem::get_instance();
    matrices.projection_matrix = camera->get_projection_matrix();
    matrices.view_matrix = camera->get_view_matrix();
    // Mesh-shaped emitters place particles by the mesh's own points, not the owner's matrix.
    if (_emitter->shape != 6) matrices.world_matrix = owner_world_matrix();
    // The emitter gets the matrices every frame, even when nothing is submitted.
    _emitter->set_view_matrix(matrices.view_matrix);
    _emitter->set_model_matrix(matrices.world_matrix);
    // Sub-systems are drawn even when this system has nothing to submit.
    if (_mesh && _material && _live_count > 0) submit_particles();
    draw_sub_systems();
}

bool ParticleSystem::submit_particles() {
    RenderQueue* queue = world_render_queue();
    if (!queue) return false;
    NyxaMaterial& m = *_material;
    // These material changes persist on the shared material, even when the fill below fails:
    // transparent pass, no depth writes.
    m.get_params().transparent = 1;
    m.state_flags &= static_cast<uint8_t>(~NyxaMaterial::k_depth_write);
    m.pass_bits |= pass_bit::k_transparent;
    apply_blend_mode(_render_data->blend, m);

    const glm::mat4 world = owner_world_matrix();
    // The eye position is the translation column of the inverse view; taking it through the
    // inverse world matrix puts it in the owner's space. For example, with the owner at (0,0,5)
    // unrotated and the camera at (0,0,10), camera_position is (0,0,5).
    const glm::vec3 eye(glm::inverse(RenderSystem::get_instance()->view_matrix)[3]);
    const glm::vec3 camera_position(glm::inverse(world) * glm::vec4(eye, 1.0f));
    const ParticleRenderData& r = *_render_data;
    set_camera_uniforms({float(r.billboard_type), float(r.imu_type), _use_gl_points ? 1.0f : 0.0f, 0.0f},
                        camera_position);

    bool filled;
    // Points: one vertex per particle and no indices, with the size in the tangent's w and a fixed
    // texture coordinate of (1,1).
    if (_use_gl_points) {
        m.extra_state = gfx::STATE_PT_POINTS;
        const gfx::Memory* block = gfx::alloc(_live_count * k_vertex_bytes);
        auto* v = reinterpret_cast<float*>(block->data);
        for (uint32_t i = 0; i < _live_count; ++i) {
            const Particle& p = _particles[i];
            // The bitangent stays zero: no speed alignment and no spin move a point.
            v = put_vertex(v, p.position, p.color, 1, 1, {0, 0, 0, p.size}, glm::vec4(0));
        }
        filled = fill_nyxa_mesh_raw(_mesh, const_cast<gfx::Memory*>(block), _live_count, k_vertex_bytes, nullptr, 0,
                                    k_vertex_type_particle, k_mode_points, k_gl_dynamic_draw, k_gl_dynamic_draw, 0);
    } else {
        // Quads: four vertices and six indices per particle. For example, 100 live particles give
        // 400 vertices of 68 bytes (27200 bytes) and, with 2-byte indices, 1200 index bytes copied
        // from the front of _index_data.
        const gfx::Memory* block = gfx::alloc(4 * _live_count * k_vertex_bytes);
        build_quad_vertices(reinterpret_cast<float*>(block->data), camera_position);
        // A non-zero _wide_indices selects 4-byte indices and is also passed as the mesh's
        // index-width flag.
        const uint32_t index_bytes = _wide_indices ? 4 : 2;
        const gfx::Memory* indices = gfx::copy(_index_data.data(), 6 * _live_count * index_bytes);
        filled = fill_nyxa_mesh_raw(_mesh, const_cast<gfx::Memory*>(block), 4 * _live_count, k_vertex_bytes,
                                    const_cast<gfx::Memory*>(indices), 6 * _live_count, k_vertex_type_particle,
                                    k_mode_triangles, k_gl_dynamic_draw, k_gl_dynamic_draw, uint32_t(_wide_indices));
    }
    // When the fill fails, nothing is queued for this frame.
    if (!filled) return false;
    MeshDrawEntry entry;
    entry.mesh = _mesh;
    entry.material = _material;
    // Vertices are in the owner's space, so the owner's world matrix is the model matrix.
    entry.model = world;
    queue->add_mesh_draw(std::move(entry));
    return true;
}

void ParticleSystem::draw_shader_effect() {
    if (_material) {
        _material->get_params().transparent = 1;
        _material->pass_bits |= pass_bit::k_transparent;
        // The effect time is shared by every shader-effect system and grows by 1/60 on each call,
        // whatever the real frame time. Two such systems drawn in one frame advance it twice, and
        // it advances even when the mesh is missing and nothing is queued.
        _s_effect_time += 1.0 / 60.0;
        const auto t = static_cast<float>(_s_effect_time);
        const float time[4] = {t, t, t, t};
        _material->set_uniform_vec4("u_time", time);
        _material->set_uniform("u_resolutionPoint", 1, k_effect_resolution);
    }
    // Only x and y are set, to the corners of the -1..1 square; the other five floats of each
    // vertex are zeroed.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        float* v = &_screen_quad[i * 7];
        std::memset(v, 0, 7 * sizeof(float));
        v[0] = corners[i][0];
        v[1] = corners[i][1];
    }
    if (!_material || !_mesh) return;
    _material->state_flags &= static_cast<uint8_t>(~NyxaMaterial::k_depth_write);
    _material->state_flags |= NyxaMaterial::k_blend;
    _material->blend_src_rgb = 4;
    _material->blend_dst_rgb = 5;
    RenderQueue* queue = world_render_queue();
    if (!queue) return;
    // Two triangles, (0,1,2) and (1,3,2), over the lower-left, lower-right, upper-left and
    // upper-right corners.
    static constexpr uint16_t k_quad_indices[6] = {0, 1, 2, 1, 3, 2};
    const gfx::Memory* vertices = gfx::copy(_screen_quad, k_screen_quad_floats * sizeof(float));
    const gfx::Memory* indices = gfx::copy(k_quad_indices, sizeof(k_quad_indices));
    if (!fill_nyxa_mesh_raw(_mesh, const_cast<gfx::Memory*>(vertices), 4, 7 * sizeof(float),
                            const_cast<gfx::Memory*>(indices), 6, k_vertex_type_position_colour, k_mode_triangles,
                            k_gl_dynamic_draw, k_gl_dynamic_draw, 0)) {
        return;
    }
    MeshDrawEntry entry;
    entry.mesh = _mesh;
    entry.material = _material;
    entry.model = owner_world_matrix();
    queue->add_mesh_draw(std::move(entry));
}

}  // namespace ae

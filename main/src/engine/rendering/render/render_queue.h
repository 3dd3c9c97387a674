// The per-frame lists that cameras, lights, meshes and morphing models submit to. Emptied at the
// start of each frame with its storage kept, so that a steady scene does not reallocate every
// frame. Entries hold the frame's meshes and materials, so nothing they name goes away mid-frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/rendering/gfx/gfx_types.h"
#include "engine/rendering/render/light_params.h"

namespace ae {

class NyxaMaterial;
struct NyxaMesh;

// One camera of the frame as the renderer reads it. The six projection values are field of view,
// near, far, bloom on (non-zero), bloom threshold and bloom intensity for a perspective camera, and
// left, right, bottom, top, near, far for an orthographic one.
struct CameraEntry {
    static constexpr uint8_t k_perspective = 0;
    static constexpr uint8_t k_orthographic = 1;

    uint8_t projection_type = 0;
    std::array<float, 6> values{};
    int32_t bloom_blur_radius = 1;
    std::array<float, 4> viewport{};  // x, y, width, height
    glm::mat4 view{1.0f};
    bool enabled = false;
    int32_t first_sort_switch = 0;   // non-zero: transparent draws are not ordered by distance
    int32_t second_sort_switch = 1;  // non-zero: opaque draws are not ordered by distance

    bool is_perspective() const { return projection_type == k_perspective; }
    // Bloom settings only a perspective camera carries.
    bool bloom_on() const { return is_perspective() && values[3] != 0.0f; }
    float bloom_threshold() const { return values[4]; }
    float bloom_intensity() const { return values[5]; }
};

// A light as the passes read it: its block, the entity's world matrix (the light's view for the
// shadow pass) and the light-space projection the shadow set-up made.
struct LightEntry {
    uint8_t type = 0;
    LightParams params;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

// One mesh drawn with one material.
struct MeshDrawEntry {
    std::shared_ptr<NyxaMesh> mesh;
    std::shared_ptr<NyxaMaterial> material;
    int32_t bone_count = 0;
    const glm::mat4* bones = nullptr;  // bone_count matrices, owned by the writer for the frame
    std::array<float, 4> color_factor{1, 1, 1, 1};
    glm::mat4 model{1.0f};
    glm::mat4 second{1.0f};  // the matrix of the node the mesh hangs from
    std::array<float, 3> box_center{};  // the draw's world position for distance ordering
    std::array<float, 3> box_half_extents{};
    // The draw reuses the material state of the draw before it: parameters and shadow inputs are
    // not handed over again.
    bool plain = false;
};

// One morphing step run on the device: the inputs are read on streams 0, 1, 2 ... and the
// program's output is written into `output`. Each uniform takes four vectors of `values`.
struct FeedbackEntry {
    gfx::VertexBufferHandle output;
    gfx::ProgramHandle program;
    std::vector<gfx::VertexBufferHandle> inputs;
    std::vector<gfx::UniformHandle> uniforms;
    std::vector<std::array<glm::vec4, 4>> values;  // one per uniform
};

class RenderQueue {
public:
    void add_camera(const CameraEntry& camera) { _cameras.push_back(camera); }
    void add_light(uint8_t type, const LightParams& params, const glm::mat4& world, const glm::mat4& light_space) {
        _lights.push_back(LightEntry{type, params, world, light_space});
    }
    void add_mesh_draw(MeshDrawEntry entry) { _mesh_draws.push_back(std::move(entry)); }
    void add_feedback(FeedbackEntry entry) { _feedback.push_back(std::move(entry)); }

    const std::vector<CameraEntry>& get_cameras() const { return _cameras; }
    const std::vector<LightEntry>& get_lights() const { return _lights; }
    const std::vector<MeshDrawEntry>& get_mesh_draws() const { return _mesh_draws; }
    const std::vector<FeedbackEntry>& get_feedback() const { return _feedback; }

    // Releases the entries' references; keeps the storage.
    void clear() {
        _cameras.clear();
        _lights.clear();
        _mesh_draws.clear();
        _feedback.clear();
    }
    void set_size(int width, int height) {
        _width = width;
        _height = height;
    }
    int get_width() const { return _width; }
    int get_height() const { return _height; }

private:
    std::vector<CameraEntry> _cameras;
    std::vector<LightEntry> _lights;
    std::vector<MeshDrawEntry> _mesh_draws;
    std::vector<FeedbackEntry> _feedback;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae

// The per-frame lists that cameras, lights and meshes submit to. Emptied at the start of each
// frame with its storage kept, so that a steady scene does not reallocate every frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ae {

class NyxaMaterial;
struct NyxaMesh;

struct RenderItem {
    virtual ~RenderItem() = default;
};

// One camera of the frame as the renderer reads it. The six projection values are field of view,
// near, far, bloom on (non-zero), bloom threshold and bloom intensity for a perspective camera, and
// left, right, bottom, top, near, far for an orthographic one.
struct CameraEntry {
    uint8_t projection_type = 0;
    std::array<float, 6> values{};
    int32_t bloom_blur_radius = 1;
    std::array<float, 4> viewport{};
    glm::mat4 view{1.0f};
    bool enabled = false;
    int32_t first_sort_switch = 0;
    int32_t second_sort_switch = 1;
};

// One mesh to draw with its material this frame; the queue holds both until it is emptied.
struct MeshDrawEntry {
    std::shared_ptr<NyxaMesh> mesh;
    std::shared_ptr<NyxaMaterial> material;
    int32_t bone_count = 0;
    uint8_t reserved = 0;
    const float* bone_matrices = nullptr;  // bone_count column-major 4x4 matrices
    glm::vec4 color{1.0f};
    glm::mat4 model{1.0f};
    glm::mat4 second{1.0f};
    glm::vec3 box_center{0.0f};  // the draw's world position
    glm::vec3 box_half_extents{0.0f};
    bool plain = false;  // reuses the material state of the draw before it
};

class RenderQueue {
public:
    void submit(std::shared_ptr<RenderItem> item) { _items.push_back(std::move(item)); }
    void add_camera(const CameraEntry& camera) { _cameras.push_back(camera); }
    const std::vector<CameraEntry>& get_cameras() const { return _cameras; }
    void add_mesh_draw(MeshDrawEntry entry) { _mesh_draws.push_back(std::move(entry)); }
    const std::vector<MeshDrawEntry>& get_mesh_draws() const { return _mesh_draws; }
    // Releases the entries' references; keeps the storage.
    void clear() {
        _items.clear();
        _cameras.clear();
        _mesh_draws.clear();
    }
    void set_size(int width, int height) {
        _width = width;
        _height = height;
    }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    size_t size() const { return _items.size(); }

private:
    std::vector<std::shared_ptr<RenderItem>> _items;
    std::vector<CameraEntry> _cameras;
    std::vector<MeshDrawEntry> _mesh_draws;
    int _width = 0;
    int _height = 0;
};

}  // namespace ae

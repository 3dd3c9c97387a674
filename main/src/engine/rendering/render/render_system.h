// The direct-GL renderer and the matrices of the current draw. The 3D engine fetches it at set-up
// (making it on first use) and deletes it at teardown, so that no GL name outlives the engine; the
// scene renderer writes a camera's projection and view here and reads them back for its views.
#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/utils/singleton.h"

namespace ae {

class Material;
class Mesh;
class Shader;
class Texture;
struct LightEntry;
struct UniformDescriptor;

// One self-contained draw of the direct-GL interface, drawn with temporary buffers.
struct DrawCommand {
    struct Vertex {
        float position[3];
        float texcoord[2];
        float color[4];
        float normal[3];
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // empty: every vertex in order
    float line_width = 1.0f;        // for GL_LINES
    int vertex_format = 0;
    uint32_t mode = 4;              // a GL primitive mode
    std::string shader_name;
    std::string vertex_source;      // with the fragment source: the shader is made from these texts
    std::string fragment_source;
    std::string texture_name;       // empty: none
    bool no_depth_test = false;
};

struct TextureBinding {
    std::shared_ptr<Texture> texture;
    std::string sampler;
};

// Whatever an off-screen framebuffer draws into; deleted with the framebuffer.
class OffscreenAttachment {
public:
    virtual ~OffscreenAttachment() = default;
};

struct OffscreenFramebuffer {
    static constexpr uint32_t k_none = 0xFFFFFFFFu;

    uint32_t framebuffer = k_none;  // a GL framebuffer name
    std::unique_ptr<OffscreenAttachment> attachment;
};

class RenderSystem : public Singleton<RenderSystem> {
public:
    // Column-major; identity until written. Not cleared between frames.
    glm::mat4 world_matrix{1.0f};
    glm::mat4 projection_matrix{1.0f};
    glm::mat4 view_matrix{1.0f};

    void set_matrices(const glm::mat4& world, const glm::mat4& view, const glm::mat4& projection);

    // What the uniform descriptor codes upload besides the matrices above. Nothing in the engine
    // sets them yet; the codes read them as they are.
    glm::mat4 mvp_matrix{1.0f};
    glm::mat4 invert_matrix{1.0f};
    glm::mat4 extra_matrix{1.0f};
    float draw_color[4] = {1, 1, 1, 1};
    int skinning = 0;            // above 0: the bone codes upload their arrays
    uint32_t bone_count = 0;     // elements of each bone array
    const float* bone_matrices = nullptr;  // bone_count 4x4 matrices
    const float* bone_mat3s = nullptr;     // bone_count 3x3 matrices
    const float* bone_vec4s[3] = {};       // bone_count vec4 values each
    const float* palette = nullptr;
    uint32_t palette_count = 0;

    // The direct-GL drawing interface: render thread, render context current. Textures go to
    // units 0 to 7 in order; further ones are not bound (a log line).
    void draw_immediate(const DrawCommand& command);
    // With the material's pass-0 shader when `shader` is null; nothing without one.
    void bind_material(Material& material, Shader* shader);
    void bind_textures(Shader& shader, const std::vector<TextureBinding>& textures);
    void upload_uniform_descriptor(Shader& shader, const UniformDescriptor& descriptor);
    // Fills the light uniform arrays of the material's pass-0 shader, and their counts.
    void apply_lights(const std::vector<LightEntry>& lights, Material& material);

    // Mesh buffers, in drawing order: upload (static data once), bind, enable the attributes of
    // the mesh's format, draw with the shader in use, disable, unbind.
    void upload_mesh(Mesh& mesh);
    void bind_mesh_buffers(const Mesh& mesh);
    void enable_mesh_attributes(const Mesh& mesh);
    // The texture coordinates also feed attribute 4, for shaders reading a second set.
    void enable_attribute(int index, int components, uint32_t type, int stride, uintptr_t offset);
    // From index `first`, `count` indices; a mesh without indices draws all its vertices.
    void draw_mesh(const Mesh& mesh, uint32_t first, uint32_t count);
    void disable_mesh_attributes(const Mesh& mesh);
    void unbind_buffers();
    static int get_gl_type_size(uint32_t type);

    // Deletes the off-screen framebuffer and its attachment, when there are any, and starts an
    // empty record. Runs on the render thread, whose context made the framebuffer.
    void reset_offscreen_framebuffer();
    // The same deletion, leaving no record.
    void release_offscreen_framebuffer();
    // Null once released.
    OffscreenFramebuffer* get_offscreen_framebuffer() const { return _offscreen.get(); }

private:
    friend class Singleton<RenderSystem>;
    RenderSystem();
    // The shared targets are drawn through this renderer, so they go with it, first.
    ~RenderSystem() override;

    std::unique_ptr<OffscreenFramebuffer> _offscreen;
};

}  // namespace ae

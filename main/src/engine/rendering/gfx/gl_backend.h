// The render-thread side of the layer: the GL objects behind the handles and the execution of a
// frame's draws. Only `frame` and `shutdown` on the render thread call into it.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/shader_blob.h"

namespace gfx::detail {

constexpr uint16_t k_max_handles = 4096;

enum class StreamKind : uint8_t { Static, Dynamic, Transient };

struct StreamRef {
    StreamKind kind = StreamKind::Static;
    uint16_t idx = k_invalid_handle;
    uint32_t start = 0;
    uint32_t num = UINT32_MAX;
    // Transient streams carry their own layout; shared, as a draw is copied and sorted.
    std::shared_ptr<const VertexLayout> layout;
};

struct TextureBinding {
    uint16_t texture = k_invalid_handle;
    uint16_t sampler = k_invalid_handle;
    uint32_t flags = SAMPLER_FROM_TEXTURE;
};

struct UniformWrite {
    uint16_t idx;
    std::vector<float> values;
};

struct Draw {
    ViewId view = 0;
    uint16_t program = k_invalid_handle;
    uint64_t state = STATE_DEFAULT;
    uint32_t blend_rgba = 0;
    // The buffer a feedback draw writes into, static or dynamic; invalid for a normal draw.
    uint16_t feedback_idx = k_invalid_handle;
    bool feedback_dynamic = false;
    StreamRef streams[k_max_vertex_streams];
    uint8_t stream_count = 0;
    bool indexed = false;
    bool index_dynamic = false;
    uint16_t index_idx = k_invalid_handle;
    uint32_t index_first = 0;
    uint32_t index_num = UINT32_MAX;
    TextureBinding textures[k_max_texture_stages];
    std::vector<float> transforms;  // 16 floats per matrix
    std::vector<UniformWrite> uniform_writes;  // made since the previous submit, in order
    uint32_t sequence = 0;                     // submission order within the frame
};

struct View {
    uint16_t frame_buffer = k_invalid_handle;
    uint16_t rect[4] = {0, 0, 0, 0};
    uint16_t clear_flags = 0;
    uint32_t clear_rgba = 0x000000ff;
    float clear_depth = 1.0f;
    uint8_t clear_stencil = 0;
    float view_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ViewMode::Enum mode = ViewMode::Default;
};

// What a frame draws into and how, as the caller last set it.
struct FrameSettings {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t reset_flags = RESET_NONE;
    uint16_t back_buffer = 0;  // a GL name, or k_no_back_buffer
    uint16_t last_draw = k_invalid_handle;
    bool skip_shaders = false;
};

struct TextureDesc {
    GLenum target;  // GL_TEXTURE_2D, GL_TEXTURE_3D or GL_TEXTURE_CUBE_MAP
    uint16_t width, height, depth;
    uint8_t mips;
    TextureFormat::Enum format;
    uint32_t flags;
};

class GlBackend {
public:
    bool init();
    // Deletes every GL object the layer still holds.
    void shutdown();
    // Takes the settings of the coming frame; `render_thread` remakes the multisampled target
    // when the size or the sample count changed.
    void configure(const FrameSettings& settings, bool render_thread);

    void create_texture(uint16_t idx, const TextureDesc& desc, const Memory* mem);
    void update_texture(uint16_t idx, uint8_t side, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                        uint16_t height, const Memory* mem, uint16_t pitch);
    void override_texture(uint16_t idx, GLuint name, bool external_oes);
    void destroy_texture(uint16_t idx);

    void create_frame_buffer(uint16_t idx, const std::vector<uint16_t>& textures, bool destroy_textures);
    void destroy_frame_buffer(uint16_t idx);

    // `vertex` selects the vertex or the index buffer tables, `dynamic` the dynamic ones.
    void create_buffer(bool vertex, bool dynamic, uint16_t idx, const Memory* mem, const VertexLayout* layout,
                       uint16_t flags);
    void update_buffer(bool vertex, uint16_t idx, uint32_t start, const Memory* mem);
    void destroy_buffer(bool vertex, bool dynamic, uint16_t idx);

    void create_uniform(uint16_t idx, const std::string& name, UniformType::Enum type, uint16_t num);
    void destroy_uniform(uint16_t idx);

    void create_shader(uint16_t idx, const ShaderBlob& blob);
    void destroy_shader(uint16_t idx);
    void create_program(uint16_t idx, uint16_t vertex, uint16_t fragment);
    void destroy_program(uint16_t idx);

    GLuint texture_name(uint16_t idx) const { return _textures[idx].id; }
    GLuint program_name(uint16_t idx) const { return _programs[idx].id; }
    GLuint vertex_buffer_name(bool dynamic, uint16_t idx) const {
        return (dynamic ? _dynamic_vertex_buffers : _vertex_buffers)[idx].id;
    }
    GLuint index_buffer_name(uint16_t idx) const { return _index_buffers[idx].id; }

    void upload_transient(const uint8_t* data, uint32_t size);
    // Without `submit` only the draws' uniform writes are kept.
    void draw(const View* views, std::vector<Draw>& draws, bool submit);
    uint32_t last_draw_copies() const { return _last_draw_copies; }
    uint32_t gl_object_count() const;

private:
    struct Texture {
        GLuint id = 0;
        bool owned = true;
        TextureDesc desc{};
    };
    struct FrameBuffer {
        GLuint id = 0;
        uint16_t width = 0, height = 0;
        std::vector<uint16_t> textures;
        bool destroy_textures = false;
    };
    struct Buffer {
        GLuint id = 0;
        uint32_t size = 0;
        VertexLayout layout;
        bool index32 = false;
    };
    struct Uniform {
        std::string name;
        UniformType::Enum type = UniformType::Vec4;
        uint16_t num = 0;
        std::vector<float> values;
        bool live = false;
    };
    enum class Predefined : uint8_t { None, ViewRect, Model, ModelView, ModelViewProj, Proj, View, ViewProj };
    struct ProgramUniform {
        GLint location;
        GLenum type;
        GLint size;
        std::string name;
        Predefined predefined;
        // For a sampler: the unit it reads when the draw binds it no texture, one of its own
        // above the layer's stages, so that samplers of other types never meet on one unit
        // (GL refuses such a draw). -1 for other uniforms.
        GLint idle_unit;
        // The uniform handle of that name as last looked up, valid while `generation` matches.
        mutable uint16_t handle = k_invalid_handle;
        mutable uint32_t generation = 0;
    };
    struct ProgramAttrib {
        GLint location;
        Attrib::Enum attrib;
    };
    struct Program {
        GLuint id = 0;
        uint32_t feedback_stride = 0;  // bytes of v_transformFeedbackOut per vertex; 0 without it
        std::vector<ProgramAttrib> attribs;
        std::vector<ProgramUniform> uniforms;
        // The uniforms (by index) that are shadow samplers (sampler2DShadow ...), which compare;
        // any other sampler reads plain values. Mostly none, so a draw's check is short.
        std::vector<uint16_t> shadow_samplers;
    };

    Buffer* vertex_stream(const StreamRef& ref);
    void apply_state(uint64_t state, uint32_t rgba);
    // Binds the view's target and clears it; false when there is none to draw into.
    bool bind_view(const View& view);
    void run_draws(const View* views, std::vector<Draw>& draws);
    void copy_to_last_draw();
    // Resolves the multisampled stand-in into the back buffer when a view drew into it.
    void resolve_back_buffer();
    // False (with a log line) when the program writes no feedback or the draw's feedback buffer
    // is too short for `count` vertices.
    bool feedback_fits(const Draw& draw, uint32_t count) const;
    // Starts writing vertices into the draw's feedback buffer; the program must be in use.
    void begin_feedback(const Draw& draw);
    void delete_multisampled_target();
    // Where a uniform's values stood when a draw was submitted: views run in id order, not in
    // submission order, so each draw reads the last write submitted before it.
    struct UniformVersion {
        uint32_t sequence;
        const float* values;
        size_t count;
    };
    const float* uniform_values(uint16_t idx, uint32_t sequence) const;
    void set_uniforms(const Program& program, const View& view, const Draw& draw);
    bool bind_streams(const Program& program, const Draw& draw, uint32_t& vertex_count);
    // The uniform handle the program's uniform of that name stands for now.
    uint16_t uniform_handle(const ProgramUniform& uniform) const;
    // Whether the program reads the sampler uniform `sampler` through a shadow sampler.
    bool reads_as_shadow(const Program& program, uint16_t sampler) const;
    void bind_textures(const Program& program, const Draw& draw);
    GLuint sampler_object(uint32_t flags, bool mips);

    Texture _textures[k_max_handles];
    FrameBuffer _frame_buffers[k_max_handles];
    Buffer _vertex_buffers[k_max_handles];
    Buffer _dynamic_vertex_buffers[k_max_handles];
    Buffer _index_buffers[k_max_handles];
    Buffer _dynamic_index_buffers[k_max_handles];
    Uniform _uniforms[k_max_handles];
    std::unordered_map<std::string, uint16_t> _uniform_by_name;
    std::unordered_map<uint16_t, std::vector<UniformVersion>> _uniform_versions;  // this frame's writes
    GLuint _shaders[k_max_handles] = {};
    bool _feedback_shaders[k_max_handles] = {};
    Program _programs[k_max_handles];
    std::unordered_map<uint64_t, GLuint> _samplers;
    GLint _texture_units = 0;  // combined texture image units of the context
    GLuint _vertex_array = 0;
    GLuint _transient_buffer = 0;
    std::vector<GLint> _enabled_locations;
    std::vector<uint32_t> _order;  // the frame's draws in the order they run
    uint32_t _uniform_generation = 1;  // changes whenever a uniform name is made or goes
    // What the previous draw of the frame set, so that an equal draw sets nothing again.
    GLuint _used_program = 0;
    uint64_t _applied_state = 0;
    uint32_t _applied_rgba = 0;
    bool _state_known = false;

    FrameSettings _settings;
    // The multisampled stand-in for the back buffer, while multisampling is on.
    GLuint _msaa_frame_buffer = 0;
    GLuint _msaa_renderbuffers[2] = {0, 0};
    uint16_t _msaa_size[3] = {0, 0, 0};  // width, height, samples
    bool _drew_to_back_buffer = false;
    bool _back_buffer_usable = true;
    bool _warned_no_back_buffer = false;
    // The frame buffer being drawn into and its size.
    GLuint _current_target = 0;
    GLsizei _current_size[2] = {0, 0};
    uint32_t _last_draw_copies = 0;
};

}  // namespace gfx::detail

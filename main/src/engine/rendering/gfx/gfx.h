// The render-device layer of the 3D renderer, on GL ES 3.
//
// Resource calls (create, update, destroy) may come from any thread: each takes effect at the
// next `frame`, creations and updates before that frame's draws and destructions after them, so
// a resource destroyed after a draw that uses it was submitted still serves that draw. A handle
// is given at once and stays unique until its destruction has run. Memory blocks handed to a
// call are owned by the layer from then on and released exactly once, also when the call fails
// or the layer shuts down with the work still queued.
//
// `init`, `frame`, `shutdown`, the view settings and the draw calls (set_*, submit) belong to
// the render thread, whose GL ES 3 context is current. Another thread whose context shares
// objects with the render thread's may run `flush_without_submit`: the creations run there and
// are fenced, so the render thread waits for them on the GPU before using them; frame buffers,
// which GL does not share between contexts, are left for the next render-thread frame. Such a
// flush must not run while the render thread records a frame: both hold `frame_mutex()` across
// their recording and their frame.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/rendering/gfx/gfx_types.h"
#include "engine/rendering/gfx/vertex_layout.h"

namespace gfx {

// Back buffer size and reset flags as for `reset`.
bool init(uint32_t width = 0, uint32_t height = 0, uint32_t reset_flags = RESET_NONE);
// Deletes every GL object of the layer; queued work is dropped.
void shutdown();
// Runs the queued creations, the submitted draws view by view, then the queued destructions.
// Gives the number of the frame just run.
uint32_t frame();
// A frame whose draws are dropped: creations and destructions run, nothing is drawn.
uint32_t flush_without_submit();
// Held by whoever records draws or runs a frame while another thread may flush.
std::recursive_mutex& frame_mutex();

// The back buffer's size and multisampling (RESET_MSAA_*); with multisampling, views on the back
// buffer draw into a multisampled target that is resolved into the back buffer after each frame.
void reset(uint32_t width, uint32_t height, uint32_t flags = RESET_NONE);
const Caps* get_caps();
// The size and reset flags the next frame draws the back buffer with.
struct Resolution {
    uint32_t width;
    uint32_t height;
    uint32_t reset_flags;
};
Resolution get_resolution();
// The GL frame buffer that views without a frame buffer draw into; 0 until set.
// k_no_back_buffer (no frame buffer made yet), or any name that is no frame buffer, makes those
// views draw nothing, with one log line.
void set_back_buffer(uint16_t gl_name);
// Before every draw with STATE_BLEND_INDEPENDENT, the frame buffer being drawn into is copied
// into this one, unless it is that one. The invalid handle stops the copies.
void set_last_draw_frame_buffer(FrameBufferHandle handle);
// While on, shaders are not made: their blobs are released and their handles draw nothing.
void set_skip_shader_creation(bool skip);

// Counters for tests and tools.
struct Stats {
    uint32_t last_draw_copies;  // since init
    uint32_t gl_objects;        // GL objects the layer holds now
};
Stats get_stats();
// A view's settings as last set.
struct ViewSettings {
    FrameBufferHandle frame_buffer;
    uint16_t rect[4];  // x, y, width, height
    ViewMode::Enum mode;
    float view_matrix[16];
    float projection[16];
};
ViewSettings get_view_settings(ViewId view);
// The draws a view holds for the next frame, in submission order (a touch has no program).
struct PendingDraw {
    struct Uniform {
        UniformHandle handle;
        std::vector<float> values;  // as many as were written
    };
    ProgramHandle program;
    uint64_t state;
    std::vector<uint16_t> streams;  // the vertex buffer handle on each stream, stream 0 first
    std::vector<Uniform> uniforms;  // written since the submit before, in order
};
std::vector<PendingDraw> get_pending_draws(ViewId view);

const Memory* alloc(uint32_t size);
const Memory* copy(const void* data, uint32_t size);
// Refers to the caller's bytes without copying; `release` is called once the layer is done.
const Memory* make_ref(const void* data, uint32_t size, ReleaseFn release = nullptr, void* user = nullptr);
// Gives back a block that no call took (its release callback runs); null does nothing.
void release(const Memory* mem);

VertexBufferHandle create_vertex_buffer(const Memory* mem, const VertexLayout& layout, uint16_t flags = BUFFER_NONE);
IndexBufferHandle create_index_buffer(const Memory* mem, uint16_t flags = BUFFER_NONE);
DynamicVertexBufferHandle create_dynamic_vertex_buffer(const Memory* mem, const VertexLayout& layout,
                                                       uint16_t flags = BUFFER_NONE);
DynamicIndexBufferHandle create_dynamic_index_buffer(const Memory* mem, uint16_t flags = BUFFER_NONE);
void update(DynamicVertexBufferHandle handle, uint32_t start_vertex, const Memory* mem);
void update(DynamicIndexBufferHandle handle, uint32_t start_index, const Memory* mem);

// Vertex memory that lives for one frame, filled by the caller after allocation.
struct TransientVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t start_vertex = 0;
    uint16_t stride = 0;
    VertexLayout layout;
};
constexpr uint32_t k_transient_vertex_bytes = 3u << 20;
// How many of `num` vertices of this layout the frame's transient memory still holds.
uint32_t get_avail_transient_vertex_buffer(uint32_t num, const VertexLayout& layout);
// Leaves `tvb` empty (size 0) when the frame's transient memory cannot hold `num` vertices.
void alloc_transient_vertex_buffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout);

TextureHandle create_texture_2d(uint16_t width, uint16_t height, bool has_mips, uint16_t num_layers,
                                TextureFormat::Enum format, uint64_t flags = 0, const Memory* mem = nullptr);
TextureHandle create_texture_3d(uint16_t width, uint16_t height, uint16_t depth, bool has_mips,
                                TextureFormat::Enum format, uint64_t flags = 0, const Memory* mem = nullptr);
TextureHandle create_texture_cube(uint16_t size, bool has_mips, uint16_t num_layers, TextureFormat::Enum format,
                                  uint64_t flags = 0, const Memory* mem = nullptr);
// `pitch` is the byte distance between rows in `mem`; 0xFFFF means rows are packed.
void update_texture_2d(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                       uint16_t height, const Memory* mem, uint16_t pitch = UINT16_MAX);
// Sides in the order +X, -X, +Y, -Y, +Z, -Z.
void update_texture_cube(TextureHandle handle, uint16_t layer, uint8_t side, uint8_t mip, uint16_t x, uint16_t y,
                         uint16_t width, uint16_t height, const Memory* mem, uint16_t pitch = UINT16_MAX);
// From the next frame the handle samples the GL texture `gl_name`, which the layer neither owns
// nor deletes; `external_oes` for an external (video) texture.
void override_internal(TextureHandle handle, uintptr_t gl_name, bool external_oes = false);

// Depth formats attach as the depth buffer, the others as colour attachments in order; with
// `destroy_textures` the textures go with the frame buffer.
FrameBufferHandle create_frame_buffer(uint8_t num, const TextureHandle* textures, bool destroy_textures = false);

// A name already created gives the same handle, counted once more, holding the larger count.
// Names the layer fills itself (u_model, u_modelView ...) are refused.
UniformHandle create_uniform(const char* name, UniformType::Enum type, uint16_t num = 1);
// Writes `num` elements (at most the created count; UINT16_MAX: all); values persist until set again.
void set_uniform(UniformHandle handle, const void* value, uint16_t num = 1);

// A shader blob; a blob that cannot be read gives the invalid handle and a log line.
ShaderHandle create_shader(const Memory* mem);
// The shaders must be a vertex and a fragment shader with the same interface hash. With
// `destroy_shaders` a made program takes both shaders (they go with it); a refused one leaves them
// to the caller.
ProgramHandle create_program(ShaderHandle vertex, ShaderHandle fragment, bool destroy_shaders = false);

void destroy(VertexBufferHandle handle);
void destroy(IndexBufferHandle handle);
void destroy(DynamicVertexBufferHandle handle);
void destroy(DynamicIndexBufferHandle handle);
void destroy(TextureHandle handle);
void destroy(FrameBufferHandle handle);
void destroy(UniformHandle handle);
void destroy(ShaderHandle handle);
void destroy(ProgramHandle handle);

// View settings persist from frame to frame. An invalid frame buffer draws to the back buffer.
void set_view_frame_buffer(ViewId view, FrameBufferHandle handle);
// From the top-left corner of the target; a negative corner counts as 0, a size of 0 as 1.
void set_view_rect(ViewId view, int x, int y, int width, int height);
// `rgba` is 0xRRGGBBAA.
void set_view_clear(ViewId view, uint16_t flags, uint32_t rgba = 0x000000ff, float depth = 1.0f, uint8_t stencil = 0);
// Column-major 4×4 matrices; null keeps identity.
void set_view_transform(ViewId view, const void* view_matrix, const void* projection);
void set_view_mode(ViewId view, ViewMode::Enum mode);
// Back to the settings of a view never set.
void reset_view(ViewId view);

// Draw state of the next submit; `rgba` is the constant colour of STATE_BLEND_FACTOR.
void set_state(uint64_t state, uint32_t rgba = 0);
// `num` column-major 4×4 matrices, read by shaders as u_model[0 .. num-1].
void set_transform(const void* matrices, uint16_t num = 1);
void set_vertex_buffer(uint8_t stream, VertexBufferHandle handle, uint32_t start = 0, uint32_t num = UINT32_MAX);
void set_vertex_buffer(uint8_t stream, DynamicVertexBufferHandle handle, uint32_t start = 0,
                       uint32_t num = UINT32_MAX);
void set_vertex_buffer(uint8_t stream, const TransientVertexBuffer* tvb, uint32_t start = 0,
                       uint32_t num = UINT32_MAX);
void set_index_buffer(IndexBufferHandle handle, uint32_t first = 0, uint32_t num = UINT32_MAX);
void set_index_buffer(DynamicIndexBufferHandle handle, uint32_t first = 0, uint32_t num = UINT32_MAX);
// The next submit writes its vertex shader's v_transformFeedbackOut into this buffer, vertex after
// vertex, and rasterises nothing. Only stage 0 with Access::Write exists.
void set_compute_vertex_buffer(uint8_t stage, VertexBufferHandle handle, Access::Enum access);
void set_compute_vertex_buffer(uint8_t stage, DynamicVertexBufferHandle handle, Access::Enum access);
// `flags` SAMPLER_FROM_TEXTURE keeps the texture's own sampler flags. Whatever compare mode the
// flags carry, the program's sampler decides it: a shadow sampler (sampler2DShadow ...) compares,
// less-or-equal unless the flags name another test, and any other sampler reads without comparison.
void set_texture(uint8_t stage, UniformHandle sampler, TextureHandle handle, uint32_t flags = SAMPLER_FROM_TEXTURE);
// Queues the draw set up since the last submit; an invalid program only marks the view used.
void submit(ViewId view, ProgramHandle program);
void touch(ViewId view);

// The GL name behind a handle once a frame has made it (0 before, or when creation failed), for
// GL code beside the layer and read-backs on the render thread.
uintptr_t get_internal(TextureHandle handle);
uintptr_t get_internal(ProgramHandle handle);
uintptr_t get_internal(VertexBufferHandle handle);
uintptr_t get_internal(DynamicVertexBufferHandle handle);
uintptr_t get_internal(IndexBufferHandle handle);

}  // namespace gfx

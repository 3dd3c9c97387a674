// The calling side of the layer: handles, validation, the queues of work for the next frame and
// the draws being recorded.
#include "engine/rendering/gfx/gfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/log/log.h"
#include "engine/rendering/gfx/gl_backend.h"
#include "engine/rendering/gfx/memory.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx {

namespace {

using detail::GlBackend;
using detail::k_max_handles;

// Handles of one kind: a free list, and which handles are live for the caller.
class HandleTable {
public:
    // Fresh numbers first, then the longest-retired one, so a stale handle aliases a new
    // resource as late as possible.
    uint16_t alloc() {
        uint16_t idx;
        // Numbers below _next have never been handed out. Once all k_max_handles of them have been
        // used, only recycled numbers are left, and they are taken oldest first from the front of
        // the deque.
        if (_next < k_max_handles) {
            idx = _next++;
        } else if (!_free.empty()) {
            idx = _free.front();
            _free.pop_front();
        } else {
            // Every number is either live or still waiting for its destruction to run.
            return k_invalid_handle;
        }
        _live[idx] = true;
        return idx;
    }
    // Numbers out of range count as not live, so a foreign or invalid handle is rejected before
    // _live is indexed.
    bool live(uint16_t idx) const { return idx < k_max_handles && _live[idx]; }
    // The caller may no longer use it; the number comes back once its destruction has run.
    void retire(uint16_t idx) { _live[idx] = false; }
    // Called only from run_frame, after the frame that ran the destruction, so a number is not
    // reused while its GL object may still exist.
    void recycle(uint16_t idx) { _free.push_back(idx); }

private:
    std::vector<bool> _live = std::vector<bool>(k_max_handles, false);
    std::deque<uint16_t> _free;
    uint16_t _next = 0;
};

// Deferred GL work. `run` executes when a frame runs, and `mem` (which may be null) is released
// right after. With no backend, only the release happens.
struct Command {
    std::function<void(GlBackend&)> run;
    const Memory* mem;
    // GL objects that contexts do not share (frame buffers) are made on the render thread only.
    bool render_context = false;
};

// One handle is shared by every creation under the same name. `num` is the largest element count
// asked for, and `refs` is how many creations still hold the handle.
struct UniformInfo {
    std::string name;
    UniformType::Enum type;
    uint16_t num;
    uint32_t refs;
};

// Lets create_program check shader kind and hash under the lock without asking the backend.
struct ShaderInfo {
    bool vertex;
    uint32_t hash;
};

// Recorded at creation so that destroying the frame buffer knows which textures it owns.
struct FrameBufferInfo {
    std::vector<uint16_t> textures;
    bool destroy_textures;
};

// Indexes State::handles, so each kind has its own range of handle numbers. k_kinds is the count
// of kinds.
enum Kind { k_texture, k_frame_buffer, k_vertex, k_index, k_dynamic_vertex, k_dynamic_index, k_uniform, k_shader, k_program, k_kinds };

// create_uniform refuses these names.
const char* const k_reserved_uniforms[] = {"u_viewRect", "u_model", "u_modelView", "u_modelViewProj", "u_proj",
                                           "u_view", "u_viewProj"};

// All state on the calling side. Every member is read and written only with `mutex` held, except
// while run_frame runs the backend under the frame lock.
struct State {
    std::mutex mutex;
    bool initialized = false;
    uint32_t frame_number = 0;
    std::unique_ptr<GlBackend> backend;
    HandleTable handles[k_kinds];
    std::vector<Command> creations;
    std::vector<Command> destructions;
    std::vector<std::pair<Kind, uint16_t>> retired;  // recycled once the frame destroying them ran
    std::unordered_map<std::string, uint16_t> uniform_by_name;
    // Indexed by handle number of the matching kind, and filled when a handle is allocated.
    std::vector<UniformInfo> uniforms = std::vector<UniformInfo>(k_max_handles);
    std::vector<ShaderInfo> shaders = std::vector<ShaderInfo>(k_max_handles);
    std::vector<FrameBufferInfo> frame_buffers = std::vector<FrameBufferInfo>(k_max_handles);
    detail::View views[k_max_views];
    detail::Draw draw;  // being recorded
    std::vector<detail::Draw> draws;
    // Transient vertex bytes for the next frame. transient_used counts the bytes handed out so far
    // and is reset to 0 by run_frame.
    std::vector<uint8_t> transient = std::vector<uint8_t>(k_transient_vertex_bytes);
    uint32_t transient_used = 0;
    detail::FrameSettings settings;
    // The thread that called init. Only this thread draws, runs destructions and recycles handles.
    std::thread::id render_thread;
    // Signalled once the creations of the last flush on another thread are done on the GPU.
    GLsync creations_fence = nullptr;
};

// A function-local static, so it is built on first use.
State& state() {
    static State instance;
    return instance;
}

// Frees the memory of a call that does nothing; gives the invalid handle for creations.
template <typename Handle = uint16_t>
Handle refuse_now(const Memory* mem, const char* what, const std::string& why) {
    detail::release_memory(mem);
    if (what) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s refused: %s\n", what, why.c_str());
    return Handle{};
}

// Holds the state lock. A refusal's memory release and log line wait until the lock is let go:
// a release callback may call back into the layer, and the log sink takes locks of its own.
class Guard {
public:
    explicit Guard(State& s) : _lock(s.mutex) {}
    // Runs on every exit, whether or not anything was refused. Without a refusal it passes a null
    // memory and a null label, so no line is logged.
    ~Guard() {
        _lock.unlock();
        refuse_now(_mem, _what, _why);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    template <typename Handle = uint16_t>
    Handle refuse(const Memory* mem, const char* what, std::string why) {
        _mem = mem;
        _what = what;
        _why = std::move(why);
        return Handle{};
    }

private:
    std::unique_lock<std::mutex> _lock;
    const Memory* _mem = nullptr;
    const char* _what = nullptr;
    std::string _why;
};

// Creations and updates share one queue and run in the order they were queued, so an update always
// runs after the creation queued before it.
void queue_creation(State& s, const Memory* mem, std::function<void(GlBackend&)> run, bool render_context = false) {
    s.creations.push_back(Command{std::move(run), mem, render_context});
}

// The handle stops being live at once, so later calls with it are ignored. Its number is only
// recycled after a render-thread frame has run the destruction.
void queue_destruction(State& s, Kind kind, uint16_t idx, std::function<void(GlBackend&)> run) {
    s.handles[kind].retire(idx);
    s.destructions.push_back(Command{std::move(run), nullptr});
    s.retired.emplace_back(kind, idx);
}

// Clears the vector afterwards, so nothing runs twice.
void run_commands(std::vector<Command>& commands, GlBackend* backend) {
    for (Command& command : commands) {
        if (backend) command.run(*backend);
        detail::release_memory(command.mem);
    }
    commands.clear();
}

template <typename Handle>
Handle create_buffer(Kind kind, const Memory* mem, const VertexLayout* layout, uint16_t flags, const char* what) {
    State& s = state();
    if (!mem) return Handle{};
    if (layout && layout->empty()) return refuse_now<Handle>(mem, what, "the vertex layout has no attributes");
    Guard guard(s);
    if (!s.initialized) return guard.refuse<Handle>(mem, what, "the layer is not initialised");
    const uint16_t idx = s.handles[kind].alloc();
    if (idx == k_invalid_handle) return guard.refuse<Handle>(mem, what, "no handle left");
    const bool vertex = kind == k_vertex || kind == k_dynamic_vertex;
    const bool dynamic = kind == k_dynamic_vertex || kind == k_dynamic_index;
    // The lambda holds its own copy of the layout, because the caller's object may be gone by the
    // time the frame runs. The backend gets a pointer to that copy, or null for index buffers.
    const VertexLayout copy = layout ? *layout : VertexLayout();
    queue_creation(s, mem, [=](GlBackend& b) { b.create_buffer(vertex, dynamic, idx, mem, layout ? &copy : nullptr, flags); });
    return Handle{idx};
}

template <typename Handle>
void destroy_buffer(Kind kind, Handle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[kind].live(handle.idx)) return;
    const bool vertex = kind == k_vertex || kind == k_dynamic_vertex;
    const bool dynamic = kind == k_dynamic_vertex || kind == k_dynamic_index;
    const uint16_t idx = handle.idx;
    queue_destruction(s, kind, idx, [=](GlBackend& b) { b.destroy_buffer(vertex, dynamic, idx); });
}

// For a dead handle the memory is still released through the guard, but `what` is null, so nothing
// is logged.
void update_buffer(Kind kind, uint16_t idx, uint32_t start, const Memory* mem) {
    State& s = state();
    if (!mem) return;
    Guard guard(s);
    if (!s.handles[kind].live(idx)) return guard.refuse(mem, nullptr, ""), void();
    // Only the dynamic kinds reach this function, so this flag is enough to tell vertex data from
    // index data.
    const bool vertex = kind == k_dynamic_vertex;
    queue_creation(s, mem, [=](GlBackend& b) { b.update_buffer(vertex, idx, start, mem); });
}

// Every check that needs no shared state runs before the lock. For example, a depth of 0 is
// refused even for a 2D texture.
TextureHandle create_texture(const detail::TextureDesc& desc, uint16_t num_layers, const Memory* mem) {
    State& s = state();
    const FormatInfo* info = format_info(desc.format);
    if (!info) return refuse_now<TextureHandle>(mem, "texture", "unknown format");
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0) return refuse_now<TextureHandle>(mem, "texture", "zero size");
    if (num_layers > 1) return refuse_now<TextureHandle>(mem, "texture", "texture arrays are not supported");
    if (desc.target == GL_TEXTURE_3D && is_depth_format(desc.format))
        return refuse_now<TextureHandle>(mem, "texture", "depth formats have no 3D textures");
    Guard guard(s);
    if (!s.initialized) return guard.refuse<TextureHandle>(mem, "texture", "the layer is not initialised");
    const uint16_t idx = s.handles[k_texture].alloc();
    if (idx == k_invalid_handle) return guard.refuse<TextureHandle>(mem, "texture", "no handle left");
    // The description is captured by value, so the caller's struct is not needed after the call
    // returns.
    queue_creation(s, mem, [=](GlBackend& b) { b.create_texture(idx, desc, mem); });
    return TextureHandle{idx};
}

void update_texture(TextureHandle handle, uint8_t side, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                    uint16_t height, const Memory* mem, uint16_t pitch) {
    State& s = state();
    if (!mem) return;
    Guard guard(s);
    if (!s.handles[k_texture].live(handle.idx)) return guard.refuse(mem, nullptr, ""), void();
    const uint16_t idx = handle.idx;
    queue_creation(s, mem, [=](GlBackend& b) { b.update_texture(idx, side, mip, x, y, width, height, mem, pitch); });
}

// Without mips, there is a single level.
uint8_t mip_count(bool has_mips, uint32_t width, uint32_t height, uint32_t depth) {
    return has_mips ? full_mip_count(width, height, depth) : 1;
}

// Copies 16 floats. A null source stores the identity matrix.
void store_matrix(float* target, const void* source) {
    static const float k_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(target, source ? source : k_identity, sizeof(k_identity));
}

}  // namespace

// Takes the frame lock before the state lock, in the same order as shutdown and run_frame, so
// these calls never wait on each other in reverse order.
bool init(uint32_t width, uint32_t height, uint32_t reset_flags) {
    std::lock_guard<std::recursive_mutex> frame_lock(frame_mutex());
    State& s = state();
    Guard guard(s);
    // A second init reports success and keeps the size and flags from the first one.
    if (s.initialized) return true;
    auto backend = std::make_unique<GlBackend>();
    if (!backend->init()) {
        backend->shutdown();
        guard.refuse(nullptr, "render device", "no usable GL ES 3 context on this thread");
        return false;
    }
    s.backend = std::move(backend);
    s.settings = detail::FrameSettings();
    // Sizes are clamped to 16 bits, so 70000 becomes 65535.
    s.settings.width = uint16_t(std::min<uint32_t>(width, UINT16_MAX));
    s.settings.height = uint16_t(std::min<uint32_t>(height, UINT16_MAX));
    s.settings.reset_flags = reset_flags;
    // The thread that called init becomes the render thread, and run_frame compares against it.
    s.render_thread = std::this_thread::get_id();
    s.initialized = true;
    return true;
}

void shutdown() {
    std::lock_guard<std::recursive_mutex> frame_lock(frame_mutex());
    State& s = state();
    std::vector<Command> dropped;
    {
        Guard guard(s);
        // Queued work is dropped and every GL object still held goes; the dropped work's memory
        // is released once the lock is let go.
        dropped.swap(s.creations);
        dropped.insert(dropped.end(), std::make_move_iterator(s.destructions.begin()),
                       std::make_move_iterator(s.destructions.end()));
        s.destructions.clear();
        if (s.backend) s.backend->shutdown();
        s.backend.reset();
        if (s.creations_fence) glDeleteSync(s.creations_fence);
        s.creations_fence = nullptr;
        // The tables are fresh: numbering restarts at 0, and any handle a caller still keeps may
        // name a later resource.
        for (HandleTable& table : s.handles) table = HandleTable();
        s.retired.clear();
        s.uniform_by_name.clear();
        for (detail::View& view : s.views) view = detail::View();
        s.draw = detail::Draw();
        s.draws.clear();
        s.transient_used = 0;
        s.frame_number = 0;
        s.settings = detail::FrameSettings();
        s.initialized = false;
    }
    // With a null backend, only the memory of the dropped commands is released.
    run_commands(dropped, nullptr);
}

// A recursive mutex, so a thread that already holds it can take it again.
std::recursive_mutex& frame_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// Off the render thread only the creations run, and only those of shared objects: the draws
// are dropped and the destructions wait for the render thread, which may still use the objects.
uint32_t run_frame(bool submit) {
    // The frame lock is held for the whole frame. The state lock is held only while the queues are
    // taken and again at the end, so other threads can keep recording while the backend runs.
    std::lock_guard<std::recursive_mutex> frame_lock(frame_mutex());
    State& s = state();
    std::vector<Command> creations;
    std::vector<Command> destructions;
    std::vector<std::pair<Kind, uint16_t>> retired;
    std::vector<detail::Draw> draws;
    detail::View views[k_max_views];
    detail::FrameSettings settings;
    uint32_t transient_used = 0;
    GLsync fence = nullptr;
    bool render_thread;
    {
        Guard guard(s);
        // Before init, or after shutdown, the frame number is returned unchanged.
        if (!s.initialized) return s.frame_number;
        render_thread = std::this_thread::get_id() == s.render_thread;
        if (render_thread) {
            // The render thread takes every queue, plus any fence left by another thread's flush.
            creations.swap(s.creations);
            destructions.swap(s.destructions);
            retired.swap(s.retired);
            std::swap(fence, s.creations_fence);
        } else {
            // Other threads take only the shared creations. Those marked render_context go back
            // into s.creations in their order, and the render thread picks them up later.
            std::vector<Command> queued;
            queued.swap(s.creations);
            for (Command& command : queued) (command.render_context ? s.creations : creations).push_back(std::move(command));
        }
        // Recorded draws are taken by either thread. Off the render thread, submit is false
        // further down, so they are not drawn.
        draws.swap(s.draws);
        std::copy(std::begin(s.views), std::end(s.views), views);
        settings = s.settings;
        transient_used = s.transient_used;
        // Recording for the next frame starts again at byte 0 of the transient storage.
        s.transient_used = 0;
    }
    // Frames are serialised by the frame lock, and the backend belongs to whoever holds it.
    GlBackend& backend = *s.backend;
    backend.configure(settings, render_thread);
    // Waits on the GPU for creations flushed on another context, so they are complete before this
    // frame uses them. Each fence is waited on once and then deleted.
    if (fence) {
        glWaitSync(fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(fence);
    }
    const bool created = !creations.empty();
    // Creations run before the draws, and destructions after them, so every object this frame's
    // draws use still exists.
    run_commands(creations, &backend);
    submit = submit && render_thread;
    if (submit) backend.upload_transient(s.transient.data(), transient_used);
    backend.draw(views, draws, submit);
    run_commands(destructions, &backend);
    // Off the render thread, a fence follows the creations and is flushed, so the render thread
    // has something to wait on.
    if (!render_thread && created) {
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    Guard guard(s);
    if (fence && !render_thread) {
        // A later fence on the same context signals after the earlier one, so it stands for both.
        if (s.creations_fence) glDeleteSync(s.creations_fence);
        s.creations_fence = fence;
    }
    // Only the render thread swapped `retired` out, so off it this loop does nothing.
    for (const auto& entry : retired) s.handles[entry.first].recycle(entry.second);
    return ++s.frame_number;
}

}  // namespace

uint32_t frame() { return run_frame(true); }

uint32_t flush_without_submit() { return run_frame(false); }

// Only stored here. The new size reaches the backend through configure on the next frame.
void reset(uint32_t width, uint32_t height, uint32_t flags) {
    State& s = state();
    Guard guard(s);
    s.settings.width = uint16_t(std::min<uint32_t>(width, UINT16_MAX));
    s.settings.height = uint16_t(std::min<uint32_t>(height, UINT16_MAX));
    s.settings.reset_flags = flags;
}

const Caps* get_caps() {
    // Every call returns the same static object.
    static const Caps caps{true};
    return &caps;
}

Resolution get_resolution() {
    State& s = state();
    Guard guard(s);
    return Resolution{s.settings.width, s.settings.height, s.settings.reset_flags};
}

void set_back_buffer(uint16_t gl_name) {
    State& s = state();
    Guard guard(s);
    s.settings.back_buffer = gl_name;
}

// A dead handle is stored as k_invalid_handle.
void set_last_draw_frame_buffer(FrameBufferHandle handle) {
    State& s = state();
    Guard guard(s);
    s.settings.last_draw = s.handles[k_frame_buffer].live(handle.idx) ? handle.idx : k_invalid_handle;
}

void set_skip_shader_creation(bool skip) {
    State& s = state();
    Guard guard(s);
    s.settings.skip_shaders = skip;
}

Stats get_stats() {
    State& s = state();
    Guard guard(s);
    // Before init, or after shutdown, both counts are 0.
    if (!s.backend) return Stats{0, 0};
    return Stats{s.backend->last_draw_copies(), s.backend->gl_object_count()};
}

ViewSettings get_view_settings(ViewId view) {
    State& s = state();
    Guard guard(s);
    // An out-of-range view reads view 0 instead.
    const detail::View& v = s.views[view < k_max_views ? view : 0];
    ViewSettings settings{FrameBufferHandle{v.frame_buffer}, {v.rect[0], v.rect[1], v.rect[2], v.rect[3]}, v.mode, {}, {}};
    std::copy(std::begin(v.view_matrix), std::end(v.view_matrix), settings.view_matrix);
    std::copy(std::begin(v.projection), std::end(v.projection), settings.projection);
    return settings;
}

// Lists only submitted draws waiting for the next frame, not the draw still being recorded.
std::vector<PendingDraw> get_pending_draws(ViewId view) {
    State& s = state();
    Guard guard(s);
    std::vector<PendingDraw> pending;
    for (const detail::Draw& draw : s.draws) {
        if (draw.view != view) continue;
        PendingDraw entry{ProgramHandle{draw.program}, draw.state, {}, {}};
        for (uint8_t stream = 0; stream < draw.stream_count; ++stream) entry.streams.push_back(draw.streams[stream].idx);
        for (const detail::UniformWrite& write : draw.uniform_writes) {
            entry.uniforms.push_back(PendingDraw::Uniform{UniformHandle{write.idx}, write.values});
        }
        pending.push_back(std::move(entry));
    }
    return pending;
}

// These wrappers only pick the kind and the name used in log lines.
VertexBufferHandle create_vertex_buffer(const Memory* mem, const VertexLayout& layout, uint16_t flags) {
    return create_buffer<VertexBufferHandle>(k_vertex, mem, &layout, flags, "vertex buffer");
}
IndexBufferHandle create_index_buffer(const Memory* mem, uint16_t flags) {
    return create_buffer<IndexBufferHandle>(k_index, mem, nullptr, flags, "index buffer");
}
DynamicVertexBufferHandle create_dynamic_vertex_buffer(const Memory* mem, const VertexLayout& layout, uint16_t flags) {
    return create_buffer<DynamicVertexBufferHandle>(k_dynamic_vertex, mem, &layout, flags, "dynamic vertex buffer");
}
DynamicIndexBufferHandle create_dynamic_index_buffer(const Memory* mem, uint16_t flags) {
    return create_buffer<DynamicIndexBufferHandle>(k_dynamic_index, mem, nullptr, flags, "dynamic index buffer");
}
void update(DynamicVertexBufferHandle handle, uint32_t start_vertex, const Memory* mem) {
    update_buffer(k_dynamic_vertex, handle.idx, start_vertex, mem);
}
void update(DynamicIndexBufferHandle handle, uint32_t start_index, const Memory* mem) {
    update_buffer(k_dynamic_index, handle.idx, start_index, mem);
}
void destroy(VertexBufferHandle handle) { destroy_buffer(k_vertex, handle); }
void destroy(IndexBufferHandle handle) { destroy_buffer(k_index, handle); }
void destroy(DynamicVertexBufferHandle handle) { destroy_buffer(k_dynamic_vertex, handle); }
void destroy(DynamicIndexBufferHandle handle) { destroy_buffer(k_dynamic_index, handle); }

namespace {

// Where the next transient vertices of `stride` bytes start: on a whole vertex, so the stream can
// be addressed by vertex index. With it, how many of `num` such vertices still fit. The state
// lock is held.
uint32_t transient_start(const State& s, uint32_t stride) { return (s.transient_used + stride - 1) / stride * stride; }

// The room is counted in whole vertices. With 100 bytes free and a stride of 12, 8 vertices fit,
// so asking for 10 gives 8. A start at or past the end gives 0.
uint32_t transient_room(uint32_t start, uint32_t stride, uint32_t num) {
    const uint32_t free_bytes = start < k_transient_vertex_bytes ? k_transient_vertex_bytes - start : 0;
    return std::min(num, free_bytes / stride);
}

}  // namespace

uint32_t get_avail_transient_vertex_buffer(uint32_t num, const VertexLayout& layout) {
    State& s = state();
    const uint32_t stride = layout.stride();
    // A layout with no stride would divide by zero in transient_start, so it gives 0 before the
    // lock.
    if (!stride) return 0;
    Guard guard(s);
    return transient_room(transient_start(s, stride), stride, num);
}

void alloc_transient_vertex_buffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout) {
    if (!tvb) return;
    *tvb = TransientVertexBuffer();
    const uint32_t stride = layout.stride();
    if (num == 0 || !stride) return;
    State& s = state();
    // Measured and taken under one lock, so no other caller takes the room in between.
    Guard guard(s);
    const uint32_t start = transient_start(s, stride);
    // All or nothing: if fewer than `num` vertices fit, nothing is taken.
    if (transient_room(start, stride, num) < num) return;
    tvb->data = s.transient.data() + start;
    tvb->size = num * stride;
    // `start` is a multiple of the stride, so the division is exact.
    tvb->start_vertex = start / stride;
    tvb->stride = uint16_t(stride);
    tvb->layout = layout;
    s.transient_used = start + tvb->size;
}

TextureHandle create_texture_2d(uint16_t width, uint16_t height, bool has_mips, uint16_t num_layers,
                                TextureFormat::Enum format, uint64_t flags, const Memory* mem) {
    // Only the low 32 bits of `flags` are kept.
    return create_texture({GL_TEXTURE_2D, width, height, 1, mip_count(has_mips, width, height, 1), format, uint32_t(flags)},
                          num_layers, mem);
}

TextureHandle create_texture_3d(uint16_t width, uint16_t height, uint16_t depth, bool has_mips,
                                TextureFormat::Enum format, uint64_t flags, const Memory* mem) {
    return create_texture(
        {GL_TEXTURE_3D, width, height, depth, mip_count(has_mips, width, height, depth), format, uint32_t(flags)}, 1,
        mem);
}

TextureHandle create_texture_cube(uint16_t size, bool has_mips, uint16_t num_layers, TextureFormat::Enum format,
                                  uint64_t flags, const Memory* mem) {
    // The same `size` serves as width and height.
    return create_texture({GL_TEXTURE_CUBE_MAP, size, size, 1, mip_count(has_mips, size, size, 1), format, uint32_t(flags)},
                          num_layers, mem);
}

void update_texture_2d(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                       uint16_t height, const Memory* mem, uint16_t pitch) {
    // Only layer 0 is accepted. Any other layer is refused and its memory released.
    if (layer != 0) return refuse_now(mem, "texture update", "texture arrays are not supported"), void();
    update_texture(handle, 0, mip, x, y, width, height, mem, pitch);
}

void update_texture_cube(TextureHandle handle, uint16_t layer, uint8_t side, uint8_t mip, uint16_t x, uint16_t y,
                         uint16_t width, uint16_t height, const Memory* mem, uint16_t pitch) {
    // A cube has six sides, numbered 0 to 5.
    if (layer != 0 || side > 5) return refuse_now(mem, "cube texture update", "no such layer or side"), void();
    update_texture(handle, side, mip, x, y, width, height, mem, pitch);
}

void override_internal(TextureHandle handle, uintptr_t gl_name, bool external_oes) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_texture].live(handle.idx)) return;
    const uint16_t idx = handle.idx;
    // Queued like a creation, so it runs after the texture's own creation and in order with its
    // updates.
    queue_creation(s, nullptr, [=](GlBackend& b) { b.override_texture(idx, GLuint(gl_name), external_oes); });
}

void destroy(TextureHandle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_texture].live(handle.idx)) return;
    const uint16_t idx = handle.idx;
    queue_destruction(s, k_texture, idx, [=](GlBackend& b) { b.destroy_texture(idx); });
}

FrameBufferHandle create_frame_buffer(uint8_t num, const TextureHandle* textures, bool destroy_textures) {
    State& s = state();
    Guard guard(s);
    // These cases return the default handle without logging.
    if (!s.initialized || num == 0 || !textures) return FrameBufferHandle{};
    std::vector<uint16_t> attached;
    for (uint8_t i = 0; i < num; ++i) {
        // A refusal here passes no memory, because frame buffers take none.
        if (!s.handles[k_texture].live(textures[i].idx)) return guard.refuse<FrameBufferHandle>(nullptr, "frame buffer", "a texture is not live");
        attached.push_back(textures[i].idx);
    }
    const uint16_t idx = s.handles[k_frame_buffer].alloc();
    if (idx == k_invalid_handle) return guard.refuse<FrameBufferHandle>(nullptr, "frame buffer", "no handle left");
    s.frame_buffers[idx] = FrameBufferInfo{attached, destroy_textures};
    // Marked render_context, so it is only created in a frame run on the render thread.
    queue_creation(s, nullptr, [=](GlBackend& b) { b.create_frame_buffer(idx, attached, destroy_textures); }, true);
    return FrameBufferHandle{idx};
}

void destroy(FrameBufferHandle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_frame_buffer].live(handle.idx)) return;
    const uint16_t idx = handle.idx;
    const FrameBufferInfo& info = s.frame_buffers[idx];
    // Owned textures go with the frame buffer; one already destroyed by its caller is skipped.
    std::vector<uint16_t> owned;
    // The textures are checked under the same lock that queues their destruction.
    if (info.destroy_textures) {
        for (uint16_t texture : info.textures) {
            if (s.handles[k_texture].live(texture)) owned.push_back(texture);
        }
    }
    // The frame buffer is queued before its textures, so it goes first when the frame runs.
    queue_destruction(s, k_frame_buffer, idx, [=](GlBackend& b) { b.destroy_frame_buffer(idx); });
    for (uint16_t texture : owned) {
        queue_destruction(s, k_texture, texture, [=](GlBackend& b) { b.destroy_texture(texture); });
    }
}

UniformHandle create_uniform(const char* name, UniformType::Enum type, uint16_t num) {
    State& s = state();
    if (!name || !*name) return refuse_now<UniformHandle>(nullptr, "uniform", "no name");
    if (type != UniformType::Sampler && type != UniformType::Vec4 && type != UniformType::Mat3 && type != UniformType::Mat4) {
        return refuse_now<UniformHandle>(nullptr, name, "unknown uniform type");
    }
    for (const char* reserved : k_reserved_uniforms) {
        if (std::strcmp(reserved, name) == 0) return refuse_now<UniformHandle>(nullptr, name, "the layer fills this uniform");
    }
    // A count of 0 is treated as 1.
    if (num == 0) num = 1;
    Guard guard(s);
    if (!s.initialized) return guard.refuse<UniformHandle>(nullptr, name, "the layer is not initialised");
    uint16_t idx;
    auto found = s.uniform_by_name.find(name);
    // A repeated name reuses the handle. Creating it with num 2 and then 4 leaves num 4 and refs
    // 2, as long as the type matches.
    if (found != s.uniform_by_name.end()) {
        idx = found->second;
        UniformInfo& info = s.uniforms[idx];
        if (info.type != type) return guard.refuse<UniformHandle>(nullptr, name, "created before with another type");
        info.num = std::max(info.num, num);
        ++info.refs;
    } else {
        idx = s.handles[k_uniform].alloc();
        if (idx == k_invalid_handle) return guard.refuse<UniformHandle>(nullptr, name, "no handle left");
        s.uniforms[idx] = UniformInfo{name, type, num, 1};
        s.uniform_by_name.emplace(name, idx);
    }
    const std::string text = name;
    const uint16_t count = s.uniforms[idx].num;
    // Queued on every creation, repeats included, so the backend sees the largest count.
    queue_creation(s, nullptr, [=](GlBackend& b) { b.create_uniform(idx, text, type, count); });
    return UniformHandle{idx};
}

// Writes attach to the draw being recorded and go with it at submit. A null value, a dead handle
// or a sampler adds nothing.
void set_uniform(UniformHandle handle, const void* value, uint16_t num) {
    State& s = state();
    if (!value) return;
    Guard guard(s);
    if (!s.handles[k_uniform].live(handle.idx)) return;
    const UniformInfo& info = s.uniforms[handle.idx];
    if (info.type == UniformType::Sampler) return;
    // Never more elements than the uniform was created with: later ones would land past its storage.
    const uint16_t count = std::min(num, info.num);
    // The count of floats copied from `value` is count times uniform_element_floats(type).
    const size_t floats = size_t(count) * uniform_element_floats(info.type);
    const auto* data = static_cast<const float*>(value);
    s.draw.uniform_writes.push_back(detail::UniformWrite{handle.idx, std::vector<float>(data, data + floats)});
}

void destroy(UniformHandle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_uniform].live(handle.idx)) return;
    UniformInfo& info = s.uniforms[handle.idx];
    // The handle, its name and its GL object stay until every creator has destroyed it.
    if (--info.refs > 0) return;
    s.uniform_by_name.erase(info.name);
    const uint16_t idx = handle.idx;
    queue_destruction(s, k_uniform, idx, [=](GlBackend& b) { b.destroy_uniform(idx); });
}

ShaderHandle create_shader(const Memory* mem) {
    State& s = state();
    if (!mem) return ShaderHandle{};
    ShaderBlob blob;
    std::string error;
    // A blob that fails to parse is released and logged here, since no lock is held yet.
    if (!parse_shader_blob(mem->data, mem->size, blob, error)) {
        detail::release_memory(mem);
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "shader blob refused: %s\n", error.c_str());
        return ShaderHandle{};
    }
    Guard guard(s);
    if (!s.initialized) return guard.refuse<ShaderHandle>(mem, "shader", "the layer is not initialised");
    const uint16_t idx = s.handles[k_shader].alloc();
    if (idx == k_invalid_handle) return guard.refuse<ShaderHandle>(mem, "shader", "no handle left");
    s.shaders[idx] = ShaderInfo{blob.vertex, blob.hash};
    // A shared pointer, so copies of the queued lambda share one parsed blob rather than each
    // copying it.
    auto parsed = std::make_shared<ShaderBlob>(std::move(blob));
    queue_creation(s, mem, [=](GlBackend& b) { b.create_shader(idx, *parsed); });
    return ShaderHandle{idx};
}

void destroy(ShaderHandle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_shader].live(handle.idx)) return;
    const uint16_t idx = handle.idx;
    queue_destruction(s, k_shader, idx, [=](GlBackend& b) { b.destroy_shader(idx); });
}

ProgramHandle create_program(ShaderHandle vertex, ShaderHandle fragment, bool destroy_shaders) {
    State& s = state();
    ProgramHandle program;
    {
        Guard guard(s);
        if (!s.handles[k_shader].live(vertex.idx) || !s.handles[k_shader].live(fragment.idx)) {
            return guard.refuse<ProgramHandle>(nullptr, "program", "a shader is not live");
        }
        const ShaderInfo& vs = s.shaders[vertex.idx];
        const ShaderInfo& fs = s.shaders[fragment.idx];
        // The first shader must be the vertex shader and the second the fragment shader.
        if (!vs.vertex || fs.vertex) {
            return guard.refuse<ProgramHandle>(nullptr, "program", "needs a vertex and a fragment shader");
        }
        if (vs.hash != fs.hash) {
            char why[64];
            std::snprintf(why, sizeof(why), "shader hashes 0x%08x and 0x%08x differ", vs.hash, fs.hash);
            return guard.refuse<ProgramHandle>(nullptr, "program", why);
        }
        const uint16_t idx = s.handles[k_program].alloc();
        if (idx == k_invalid_handle) return guard.refuse<ProgramHandle>(nullptr, "program", "no handle left");
        const uint16_t vs_idx = vertex.idx;
        const uint16_t fs_idx = fragment.idx;
        queue_creation(s, nullptr, [=](GlBackend& b) { b.create_program(idx, vs_idx, fs_idx); });
        program.idx = idx;
    }
    // Runs after the guard's scope ends, because destroy takes the state lock itself and
    // std::mutex cannot be locked twice.
    if (destroy_shaders) {
        destroy(vertex);
        destroy(fragment);
    }
    return program;
}

void destroy(ProgramHandle handle) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_program].live(handle.idx)) return;
    const uint16_t idx = handle.idx;
    queue_destruction(s, k_program, idx, [=](GlBackend& b) { b.destroy_program(idx); });
}

void set_view_frame_buffer(ViewId view, FrameBufferHandle handle) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    // A dead handle is stored as k_invalid_handle.
    s.views[view].frame_buffer = s.handles[k_frame_buffer].live(handle.idx) ? handle.idx : k_invalid_handle;
}

void set_view_rect(ViewId view, int x, int y, int width, int height) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    // x and y are clamped to at least 0, and the size to at least 1. For example (-5, 3, 0, 70000)
    // becomes (0, 3, 1, 65535).
    auto clamp = [](int value, int low) { return uint16_t(std::min(std::max(value, low), int(UINT16_MAX))); };
    uint16_t* rect = s.views[view].rect;
    rect[0] = clamp(x, 0);
    rect[1] = clamp(y, 0);
    rect[2] = clamp(width, 1);
    rect[3] = clamp(height, 1);
}

void set_view_mode(ViewId view, ViewMode::Enum mode) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    s.views[view].mode = mode;
}

void reset_view(ViewId view) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    // Puts back every setting of the view, including its frame buffer, clear values and matrices.
    s.views[view] = detail::View();
}

void set_view_clear(ViewId view, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    detail::View& target = s.views[view];
    target.clear_flags = flags;
    target.clear_rgba = rgba;
    target.clear_depth = depth;
    target.clear_stencil = stencil;
}

void set_view_transform(ViewId view, const void* view_matrix, const void* projection) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    // A null matrix stores the identity.
    store_matrix(s.views[view].view_matrix, view_matrix);
    store_matrix(s.views[view].projection, projection);
}

// Applies only to the draw being recorded, until submit.
void set_state(uint64_t draw_state, uint32_t rgba) {
    State& s = state();
    Guard guard(s);
    s.draw.state = draw_state;
    s.draw.blend_rgba = rgba;
}

namespace {

void set_feedback(uint8_t stage, Kind kind, uint16_t idx, Access::Enum access) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[kind].live(idx)) return;
    // Only transform feedback into stage 0 with write access is supported. A dead handle is
    // ignored before this check.
    if (stage != 0 || access != Access::Write) {
        return guard.refuse(nullptr, "compute buffer", "only stage 0 written by transform feedback exists"), void();
    }
    s.draw.feedback_idx = idx;
    s.draw.feedback_dynamic = kind == k_dynamic_vertex;
}

}  // namespace

void set_compute_vertex_buffer(uint8_t stage, VertexBufferHandle handle, Access::Enum access) {
    set_feedback(stage, k_vertex, handle.idx, access);
}

void set_compute_vertex_buffer(uint8_t stage, DynamicVertexBufferHandle handle, Access::Enum access) {
    set_feedback(stage, k_dynamic_vertex, handle.idx, access);
}

// Holds `num` matrices of 16 floats each, replacing any set earlier for this draw.
void set_transform(const void* matrices, uint16_t num) {
    State& s = state();
    if (!matrices || num == 0) return;
    Guard guard(s);
    const auto* data = static_cast<const float*>(matrices);
    s.draw.transforms.assign(data, data + size_t(num) * 16);
}

namespace {

// The caller holds the state lock. stream_count is the highest stream set plus one, so setting
// only stream 2 gives 3.
void add_stream(uint8_t stream, detail::StreamRef ref) {
    if (stream >= k_max_vertex_streams) return;
    State& s = state();
    s.draw.streams[stream] = std::move(ref);
    s.draw.stream_count = std::max<uint8_t>(s.draw.stream_count, uint8_t(stream + 1));
}

}  // namespace

void set_vertex_buffer(uint8_t stream, VertexBufferHandle handle, uint32_t start, uint32_t num) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_vertex].live(handle.idx)) return;
    add_stream(stream, {detail::StreamKind::Static, handle.idx, start, num, {}});
}

void set_vertex_buffer(uint8_t stream, DynamicVertexBufferHandle handle, uint32_t start, uint32_t num) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[k_dynamic_vertex].live(handle.idx)) return;
    add_stream(stream, {detail::StreamKind::Dynamic, handle.idx, start, num, {}});
}

void set_vertex_buffer(uint8_t stream, const TransientVertexBuffer* tvb, uint32_t start, uint32_t num) {
    if (!tvb || !tvb->data || !tvb->stride) return;
    const uint32_t vertices = tvb->size / tvb->stride;
    if (start >= vertices) return;
    State& s = state();
    Guard guard(s);
    // The count is clipped to what the allocation holds. With size 120 and stride 12 there are 10
    // vertices, so start 4 with num 10 gives 6, offset by start_vertex.
    add_stream(stream, {detail::StreamKind::Transient, 0, tvb->start_vertex + start, std::min(num, vertices - start),
                        std::make_shared<const VertexLayout>(tvb->layout)});
}

namespace {

// A dead handle leaves the draw unindexed, or keeps the index buffer set before.
void set_index(Kind kind, uint16_t idx, uint32_t first, uint32_t num) {
    State& s = state();
    Guard guard(s);
    if (!s.handles[kind].live(idx)) return;
    s.draw.indexed = true;
    s.draw.index_dynamic = kind == k_dynamic_index;
    s.draw.index_idx = idx;
    s.draw.index_first = first;
    s.draw.index_num = num;
}

}  // namespace

void set_index_buffer(IndexBufferHandle handle, uint32_t first, uint32_t num) {
    set_index(k_index, handle.idx, first, num);
}

void set_index_buffer(DynamicIndexBufferHandle handle, uint32_t first, uint32_t num) {
    set_index(k_dynamic_index, handle.idx, first, num);
}

// The stage must be in range, and both the sampler and the texture live. Otherwise nothing is
// bound.
void set_texture(uint8_t stage, UniformHandle sampler, TextureHandle handle, uint32_t flags) {
    State& s = state();
    if (stage >= k_max_texture_stages) return;
    Guard guard(s);
    if (!s.handles[k_uniform].live(sampler.idx) || !s.handles[k_texture].live(handle.idx)) return;
    s.draw.textures[stage] = detail::TextureBinding{handle.idx, sampler.idx, flags};
}

void submit(ViewId view, ProgramHandle program) {
    State& s = state();
    if (view >= k_max_views) return;
    Guard guard(s);
    // Before init, the draw stays in recording and is not queued.
    if (!s.initialized) return;
    s.draw.view = view;
    // A dead program is stored as k_invalid_handle. The draw is queued anyway, and recording
    // starts over with an empty draw.
    s.draw.program = s.handles[k_program].live(program.idx) ? program.idx : k_invalid_handle;
    s.draws.push_back(std::move(s.draw));
    s.draw = detail::Draw();
}

uintptr_t get_internal(TextureHandle handle) {
    State& s = state();
    Guard guard(s);
    // Gives 0 when there is no backend or the handle is not live. The other get_internal overloads
    // work the same way.
    return s.backend && s.handles[k_texture].live(handle.idx) ? s.backend->texture_name(handle.idx) : 0;
}

uintptr_t get_internal(ProgramHandle handle) {
    State& s = state();
    Guard guard(s);
    return s.backend && s.handles[k_program].live(handle.idx) ? s.backend->program_name(handle.idx) : 0;
}

uintptr_t get_internal(VertexBufferHandle handle) {
    State& s = state();
    Guard guard(s);
    return s.backend && s.handles[k_vertex].live(handle.idx) ? s.backend->vertex_buffer_name(false, handle.idx) : 0;
}

uintptr_t get_internal(DynamicVertexBufferHandle handle) {
    State& s = state();
    Guard guard(s);
    return s.backend && s.handles[k_dynamic_vertex].live(handle.idx) ? s.backend->vertex_buffer_name(true, handle.idx) : 0;
}

uintptr_t get_internal(IndexBufferHandle handle) {
    State& s = state();
    Guard guard(s);
    return s.backend && s.handles[k_index].live(handle.idx) ? s.backend->index_buffer_name(handle.idx) : 0;
}

// Queues an empty draw with no program for the view.
void touch(ViewId view) { submit(view, ProgramHandle{}); }

}  // namespace gfx

// The bare GL twin of one engine frame, for pricing the engine against the same GL work done by
// hand. While a frame is recorded, every draw, clear, pixel read and pack-buffer map the engine
// makes is noted with the GL state it ran under, read back from GL itself: the program (its shader
// texts, as the engine handed them to GL), every active uniform's value, the textures on its
// sampler units, the vertex arrays, the framebuffer's size and format, blending, culling and
// scissoring. The twin compiles each program once from those texts, makes its own framebuffers,
// vertex arrays and buffers, and replays the passes in order, one GL call per state change, one
// draw per pass, glFinish per frame. Textures the frame only samples (inputs, tables, masks) are
// the engine's own, which hold the same texels; textures the frame draws into are the twin's own.
//
// The GL entry points below stand in for the driver's in this executable (the engine's libraries
// find them first) and pass every call on; they note calls only while a recording runs. Render
// thread only.
#pragma once

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ae::bench {

// GL calls the engine made during the recorded frame that a twin with unchanged inputs would not
// make again, by kind, so that what the engine adds per frame is named.
struct EngineGlCounts {
    int uploads = 0;      // glTexImage2D, glTexSubImage2D, glBufferData, glBufferSubData
    int programs = 0;     // glLinkProgram
    int waits = 0;        // glFinish, glClientWaitSync, glReadPixels into client memory
    // Counted for both kinds of draw in note_draw; report does not put this count out.
    int draws = 0;
};

class GlFrameReplay;

namespace replay_detail {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

inline GlFrameReplay*& recording() {
    static GlFrameReplay* current = nullptr;
    return current;
}

// If the query fails, GL leaves the value untouched, so 0 is returned.
inline GLint get_int(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace replay_detail

// Used in this order: record once, then run_frame, time_frame, report and report_draws as often as
// needed. The twin's GL objects live until the replay is destroyed.
class GlFrameReplay {
public:
    GlFrameReplay() = default;
    // Copying is refused because the destructor deletes the twin's GL names, and a copy would
    // delete them a second time.
    GlFrameReplay(const GlFrameReplay&) = delete;
    GlFrameReplay& operator=(const GlFrameReplay&) = delete;
    ~GlFrameReplay() { _release(); }

    // Notes the GL work of `frame` (which must end with the GPU done), then builds the twin.
    void record(const std::function<void()>& frame) {
        replay_detail::recording() = this;
        frame();
        replay_detail::recording() = nullptr;
        // The engine's image is read before the twin exists; the twin's image is read after its
        // first frame.
        const std::vector<unsigned char> engine_image = _read_last_target(false);
        _build();
        // State is saved before the twin's frame and restored after it, so the engine finds its
        // bindings as it left them.
        SavedState saved;
        run_frame();
        const std::vector<unsigned char> bare_image = _read_last_target(true);
        saved.restore();
        _largest_difference = -1;
        if (!engine_image.empty() && engine_image.size() == bare_image.size()) {
            _largest_difference = 0;
            for (size_t i = 0; i < engine_image.size(); ++i) {
                // The bytes are promoted to int before subtracting, so a negative difference
                // survives and std::abs applies. If one byte of 16,384 differs by 3 and the rest
                // match, the result is 3.
                _largest_difference = std::max(_largest_difference, std::abs(engine_image[i] - bare_image[i]));
            }
        }
    }

    // The largest difference of a colour level between the engine's and the twin's last drawn
    // image, -1 when it could not be compared: a check that the twin draws what the engine does.
    // Layers that paint over their input in place differ, as the twin paints over its own copy.
    int largest_difference() const { return _largest_difference; }

    // Seconds for one frame of the twin; the GL state the engine relies on is put back afterwards,
    // outside the time.
    double time_frame() {
        // State is saved before the clock starts and restored after it stops, so neither step
        // counts in the time.
        SavedState saved;
        const auto started = std::chrono::steady_clock::now();
        run_frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        saved.restore();
        return seconds;
    }

    // Reports the engine's time over the twin's as "ratio_to_bare", with the twin's time per frame,
    // its pass count and what the engine's recorded frame added (its closing glFinish counts as
    // one wait).
    // Programs of the twin that did not link: its time would mean nothing.
    int unlinked_programs() const { return _unlinked; }

    void report(benchmark::State& state, double engine_seconds, double bare_seconds, long long frames) {
        // Reports 0 when the twin took no time, rather than dividing by zero.
        state.counters["ratio_to_bare"] = bare_seconds > 0 ? engine_seconds / bare_seconds : 0;
        state.counters["bare_image_diff"] = _largest_difference;
        // Per frame, in milliseconds: 0.5 s over 100 frames gives 5 ms.
        state.counters["bare_ms"] = frames > 0 ? 1e3 * bare_seconds / static_cast<double>(frames) : 0;
        // Counts every op, including clears, reads and maps as well as draws.
        state.counters["passes"] = static_cast<double>(_ops.size());
        state.counters["engine_uploads"] = counts.uploads;
        state.counters["engine_links"] = counts.programs;
        state.counters["engine_waits"] = counts.waits;
    }

    // Reports, as "draw<k>_ms", the twin's milliseconds for its k-th draw (with the clear before
    // it, if any), each finished on its own, averaged over `frames` frames: where a frame's time goes.
    void report_draws(benchmark::State& state, int frames) {
        SavedState saved;
        // One slot per op, summed over all frames.
        std::vector<double> seconds(_ops.size(), 0.0);
        for (int frame = 0; frame < frames; ++frame) {
            for (size_t i = 0; i < _ops.size(); ++i) {
                const auto started = std::chrono::steady_clock::now();
                _run_op(_ops[i]);
                // Finishing after each op puts that op's GPU time into its own slot instead of a
                // later one.
                glFinish();
                seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
        }
        saved.restore();
        int draw = 0;
        double pending = 0;
        // The time of the ops before a draw is added to that draw: with a 0.2 ms clear and a 1 ms
        // draw, draw0_ms is 1.2. Ops after the last draw are not reported.
        for (size_t i = 0; i < _ops.size(); ++i) {
            pending += seconds[i];
            if (_ops[i].kind != Op::kDraw) continue;
            // Divides by frames, so frames must be above zero.
            state.counters["draw" + std::to_string(draw++) + "_ms"] = 1e3 * pending / frames;
            pending = 0;
        }
    }

    // One frame of the twin.
    void run_frame() {
        // Ops run in the order they were recorded; the closing glFinish makes the frame's time
        // include the GPU's work.
        for (const Op& op : _ops) _run_op(op);
        glFinish();
    }

    // ---- called by the stand-in entry points while recording
    void note_draw(GLenum mode, GLint first, GLsizei count, GLenum index_type, const void* indices, bool indexed) {
        ++counts.draws;
        Op op;
        op.kind = Op::kDraw;
        op.mode = mode;
        op.first = first;
        op.count = count;
        op.index_type = index_type;
        op.indexed = indexed;
        _note_target(op);
        _note_fixed_state(op);
        // Read after the target and fixed state. The program's shader texts are fetched once and
        // kept in _programs.
        op.program = static_cast<GLuint>(replay_detail::get_int(GL_CURRENT_PROGRAM));
        ProgramTexts& texts = _note_program(op.program);
        _note_uniforms(op, texts);
        // For glDrawArrays the arrays must hold first + count vertices; first 2 and count 4 need
        // 6. For indexed draws, _note_indices replaces this with the highest index plus one, which
        // is why indices are noted before attributes.
        GLint vertices = first + count;
        if (indexed) _note_indices(op, indices, vertices);
        _note_attributes(op, texts, vertices);
        _ops.push_back(std::move(op));
    }

    void note_clear(GLbitfield mask) {
        Op op;
        op.kind = Op::kClear;
        op.clear_mask = mask;
        // The clear colour is context state that may change before the next clear, so it is noted
        // now.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, op.clear_color);
        _note_target(op);
        _note_fixed_state(op);
        _ops.push_back(std::move(op));
    }

    void note_read(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
        Op op;
        op.kind = Op::kRead;
        op.read_box[0] = x;
        op.read_box[1] = y;
        op.read_box[2] = width;
        op.read_box[3] = height;
        op.read_format = format;
        op.read_type = type;
        // With a pack buffer bound, this pointer is a byte offset into that buffer and is replayed
        // as one; reads into client memory use the replay's own scratch instead.
        op.read_offset = reinterpret_cast<intptr_t>(pixels);
        op.pack_alignment = replay_detail::get_int(GL_PACK_ALIGNMENT);
        const GLint pack = replay_detail::get_int(GL_PIXEL_PACK_BUFFER_BINDING);
        // -1 marks a read into client memory.
        op.pack_buffer = pack != 0 ? _note_pack_buffer(static_cast<GLuint>(pack)) : -1;
        if (pack == 0) ++counts.waits;
        // Reads come from the read framebuffer, which the filters bind as their only framebuffer.
        _note_target(op);
        _ops.push_back(std::move(op));
    }

    void note_map(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
        // Maps of any other target are not replayed.
        if (target != GL_PIXEL_PACK_BUFFER) return;
        Op op;
        op.kind = Op::kMap;
        op.pack_buffer = _note_pack_buffer(static_cast<GLuint>(replay_detail::get_int(GL_PIXEL_PACK_BUFFER_BINDING)));
        op.map_range[0] = offset;
        op.map_range[1] = length;
        op.map_access = access;
        _ops.push_back(std::move(op));
    }

    EngineGlCounts counts;

private:
    // Keyed by the engine's program name in _programs; `bare` is the twin's program and stays 0
    // until _build.
    struct ProgramTexts {
        std::string vertex;
        std::string fragment;
        GLuint bare = 0;
    };
    // One element of an active uniform. Its value is kept in `floats` or in `ints`, sized by
    // components_of, and bare_location is filled in by _build_draw.
    struct Uniform {
        std::string name;
        GLenum type = 0;
        int engine_location = -1;
        int bare_location = -1;
        std::vector<GLfloat> floats;
        std::vector<GLint> ints;
    };
    // An enabled attribute is replayed from `buffer` and `offset`; a disabled one, or one with no
    // data, is replayed from `current`.
    struct Attribute {
        std::string name;
        bool enabled = false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        intptr_t offset = 0;   // into the buffer below
        int buffer = -1;       // index into _buffers
        GLfloat current[4] = {0, 0, 0, 1};  // the value of an attribute without an array
        GLint bare_location = -1;
    };
    struct Sampler {
        GLuint unit = 0;
        GLuint texture = 0;  // the engine's texture name
    };
    // One noted GL call. The fields shared by all kinds come first, then those for draws, clears,
    // and reads or maps; `target` is the key into _targets.
    struct Op {
        enum Kind { kClear, kDraw, kRead, kMap } kind = kDraw;
        GLuint target = 0;  // the engine's texture drawn into, 0 for the default framebuffer
        GLint viewport[4] = {0, 0, 0, 0};
        bool blend = false;
        GLint blend_factors[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
        GLint blend_equations[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
        bool cull = false;
        GLint cull_face = GL_BACK;
        GLint front_face = GL_CCW;
        bool depth_test = false;
        bool scissor = false;
        GLint scissor_box[4] = {0, 0, 0, 0};
        // draws
        GLuint program = 0;
        GLenum mode = GL_TRIANGLES;
        GLint first = 0;
        GLsizei count = 0;
        GLenum index_type = GL_UNSIGNED_SHORT;
        bool indexed = false;
        int index_buffer = -1;
        std::vector<Uniform> uniforms;
        std::vector<Sampler> samplers;
        std::vector<Attribute> attributes;
        GLuint vertex_array = 0;
        // clears
        GLbitfield clear_mask = 0;
        GLfloat clear_color[4] = {0, 0, 0, 0};
        // reads and maps
        GLint read_box[4] = {0, 0, 0, 0};
        GLenum read_format = GL_RGBA;
        GLenum read_type = GL_UNSIGNED_BYTE;
        intptr_t read_offset = 0;
        GLint pack_alignment = 4;
        int pack_buffer = -1;
        GLintptr map_range[2] = {0, 0};
        GLbitfield map_access = GL_MAP_READ_BIT;
    };
    // The twin's render target for one engine texture, with key 0 for the default framebuffer.
    // Width and height start at 1 and grow to the largest box drawn or read; the format fields
    // pick the twin texture's format and the sampling fields its parameters.
    struct Target {
        GLint width = 1;
        GLint height = 1;
        GLint component_type = GL_UNSIGNED_NORMALIZED;
        GLint red_bits = 8;
        GLint min_filter = GL_LINEAR;
        GLint mag_filter = GL_LINEAR;
        GLint wrap_s = GL_CLAMP_TO_EDGE;
        GLint wrap_t = GL_CLAMP_TO_EDGE;
        GLuint texture = 0;
        GLuint framebuffer = 0;
    };
    // A copy of bytes taken while recording; `bare` is the twin's buffer that holds them, made in
    // _build.
    struct Buffer {
        std::vector<char> bytes;
        GLuint bare = 0;
    };

    // Saves and puts back what the twin's frames change and the engine keeps track of.
    struct SavedState {
        // Everything is read at construction. For each of units 0 to 7, the unit is made active to
        // read its 2D binding, and then the active unit is put back.
        SavedState()
            : program(replay_detail::get_int(GL_CURRENT_PROGRAM)),
              framebuffer(replay_detail::get_int(GL_FRAMEBUFFER_BINDING)),
              vertex_array(replay_detail::get_int(GL_VERTEX_ARRAY_BINDING)),
              array_buffer(replay_detail::get_int(GL_ARRAY_BUFFER_BINDING)),
              active_texture(replay_detail::get_int(GL_ACTIVE_TEXTURE)),
              pack_alignment(replay_detail::get_int(GL_PACK_ALIGNMENT)),
              blend(glIsEnabled(GL_BLEND)),
              cull(glIsEnabled(GL_CULL_FACE)),
              depth(glIsEnabled(GL_DEPTH_TEST)),
              scissor(glIsEnabled(GL_SCISSOR_TEST)) {
            glGetIntegerv(GL_VIEWPORT, viewport);
            for (GLint unit = 0; unit < kUnits; ++unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                textures[unit] = replay_detail::get_int(GL_TEXTURE_BINDING_2D);
            }
            glActiveTexture(static_cast<GLenum>(active_texture));
            glGetIntegerv(GL_BLEND_SRC_RGB, blend_factors);
            glGetIntegerv(GL_BLEND_DST_RGB, blend_factors + 1);
            glGetIntegerv(GL_BLEND_SRC_ALPHA, blend_factors + 2);
            glGetIntegerv(GL_BLEND_DST_ALPHA, blend_factors + 3);
        }
        void restore() const {
            glUseProgram(static_cast<GLuint>(program));
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
            glBindVertexArray(static_cast<GLuint>(vertex_array));
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer));
            // The pack buffer binding is set to 0, not to a saved value.
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, pack_alignment);
            for (GLint unit = 0; unit < kUnits; ++unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures[unit]));
            }
            glActiveTexture(static_cast<GLenum>(active_texture));
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            glBlendFuncSeparate(blend_factors[0], blend_factors[1], blend_factors[2], blend_factors[3]);
            set_enabled(GL_BLEND, blend);
            set_enabled(GL_CULL_FACE, cull);
            set_enabled(GL_DEPTH_TEST, depth);
            set_enabled(GL_SCISSOR_TEST, scissor);
        }
        static constexpr GLint kUnits = 8;
        GLint program, framebuffer, vertex_array, array_buffer, active_texture, pack_alignment;
        GLboolean blend, cull, depth, scissor;
        GLint viewport[4];
        GLint textures[kUnits];
        GLint blend_factors[4];
    };

    static void set_enabled(GLenum capability, bool on) {
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    // ---- recording

    // The RGBA bytes of the texture the last draw drew into, the engine's or the twin's; empty when
    // it is not an 8-bit texture of the engine's.
    std::vector<unsigned char> _read_last_target(bool bare) {
        // Finds the last draw; clears, reads and maps after it do not change which texture is
        // read.
        const Op* last = nullptr;
        for (const Op& op : _ops) {
            if (op.kind == Op::kDraw) last = &op;
        }
        // Empty when nothing was drawn or the last draw went to the default framebuffer.
        if (!last || last->target == 0) return {};
        const Target& target = _targets[last->target];
        // Float targets are skipped, since the read below asks for RGBA unsigned bytes.
        if (target.component_type == GL_FLOAT) return {};
        const GLint previous = replay_detail::get_int(GL_FRAMEBUFFER_BINDING);
        GLuint framebuffer = 0;
        // The twin already has a framebuffer for this target. The engine's texture is attached to
        // a framebuffer made here, because the engine's own framebuffer name is not noted.
        if (bare) {
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        } else {
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, last->target, 0);
        }
        // Four bytes per pixel of the noted size; 1280 × 720 × 4 = 3,686,400.
        std::vector<unsigned char> pixels(static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * 4);
        const GLint alignment = replay_detail::get_int(GL_PACK_ALIGNMENT);
        // An alignment of 1 packs rows without padding, so they fit the vector exactly; the
        // previous alignment is put back afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    void _note_target(Op& op) {
        glGetIntegerv(GL_VIEWPORT, op.viewport);
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // On the default framebuffer, or with no texture attached, `name` stays 0, so all such ops
        // share _targets[0].
        const bool bound = replay_detail::get_int(GL_FRAMEBUFFER_BINDING) != 0;
        GLint name = 0;
        if (bound && type == GL_TEXTURE) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        }
        op.target = static_cast<GLuint>(name);
        // Creates the target the first time it is seen.
        Target& target = _targets[op.target];
        // The texture's own size is not queryable in OpenGL ES 3.0; the largest area drawn or read
        // is the part of it the frame uses.
        const GLint* box = op.kind == Op::kRead ? op.read_box : op.viewport;
        // Viewports of (0,0,640,360) and then (0,0,1280,720) make the target 1280×720; a read box
        // of (10,20,100,50) asks for at least 110×70.
        target.width = std::max(target.width, box[0] + box[2]);
        target.height = std::max(target.height, box[1] + box[3]);
        // The component type and red size later pick the twin texture's format in _make_target.
        if (bound && type != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &target.component_type);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &target.red_bits);
        }
    }

    // Noted for every clear and draw; _fixed_state replays the viewport and scissor, and _draw
    // replays the rest.
    void _note_fixed_state(Op& op) {
        op.blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, op.blend_factors);
        glGetIntegerv(GL_BLEND_DST_RGB, op.blend_factors + 1);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, op.blend_factors + 2);
        glGetIntegerv(GL_BLEND_DST_ALPHA, op.blend_factors + 3);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, op.blend_equations);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, op.blend_equations + 1);
        op.cull = glIsEnabled(GL_CULL_FACE);
        op.cull_face = replay_detail::get_int(GL_CULL_FACE_MODE);
        op.front_face = replay_detail::get_int(GL_FRONT_FACE);
        op.depth_test = glIsEnabled(GL_DEPTH_TEST);
        op.scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, op.scissor_box);
    }

    static std::string shader_text(GLuint shader) {
        GLint length = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
        // The length counts the closing zero. The string gets at least one byte, so &text[0] is
        // valid when there is no source. Source "abc" has length 4, and resizing to strlen leaves
        // 3 characters.
        std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderSource(shader, length, nullptr, &text[0]);
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    ProgramTexts& _note_program(GLuint program) {
        // Each program's texts are read once, at its first draw.
        auto found = _programs.find(program);
        if (found != _programs.end()) return found->second;
        // References into a std::map stay valid as entries are added, so the returned reference
        // can be held.
        ProgramTexts& texts = _programs[program];
        GLuint shaders[2] = {0, 0};
        GLsizei attached = 0;
        // At most two attached shaders are read; the vertex shader goes to `vertex` and any other
        // shader to `fragment`.
        glGetAttachedShaders(program, 2, &attached, shaders);
        for (GLsizei i = 0; i < attached; ++i) {
            GLint kind = 0;
            glGetShaderiv(shaders[i], GL_SHADER_TYPE, &kind);
            (kind == GL_VERTEX_SHADER ? texts.vertex : texts.fragment) = shader_text(shaders[i]);
        }
        return texts;
    }

    // Scalars, samplers and every type not listed count as 1; mat2 has 4 values, mat3 9 and mat4
    // 16.
    static int components_of(GLenum type) {
        switch (type) {
            case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: return 2;
            case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: return 3;
            case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_BOOL_VEC4: case GL_FLOAT_MAT2: return 4;
            case GL_FLOAT_MAT3: return 9;
            case GL_FLOAT_MAT4: return 16;
            default: return 1;
        }
    }

    static bool is_float(GLenum type) {
        switch (type) {
            case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4:
            case GL_FLOAT_MAT2: case GL_FLOAT_MAT3: case GL_FLOAT_MAT4: return true;
            default: return false;
        }
    }

    // Only these three types are treated as samplers, and _note_sampler reads the 2D binding for
    // all three.
    static bool is_sampler(GLenum type) {
        return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_3D;
    }

    void _note_uniforms(Op& op, const ProgramTexts&) {
        GLint active = 0;
        glGetProgramiv(op.program, GL_ACTIVE_UNIFORMS, &active);
        // _note_sampler switches the active unit, so the unit is saved here and put back after the
        // loop.
        const GLint saved_unit = replay_detail::get_int(GL_ACTIVE_TEXTURE);
        for (GLint i = 0; i < active; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(op.program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
            std::string base = name;
            // An array is reported as "name[0]" together with its size: "u_model[0]" with size 3
            // becomes u_model[0], u_model[1] and u_model[2]. With size 1 the element is looked up
            // as plain "u_model", which GL also resolves.
            if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) base.resize(base.size() - 3);
            for (GLint element = 0; element < size; ++element) {
                Uniform uniform;
                uniform.name = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
                uniform.type = type;
                uniform.engine_location = glGetUniformLocation(op.program, uniform.name.c_str());
                // Elements that have no location are left out.
                if (uniform.engine_location < 0) continue;
                if (is_float(type)) {
                    uniform.floats.resize(static_cast<size_t>(components_of(type)));
                    glGetUniformfv(op.program, uniform.engine_location, uniform.floats.data());
                } else {
                    uniform.ints.resize(static_cast<size_t>(components_of(type)));
                    glGetUniformiv(op.program, uniform.engine_location, uniform.ints.data());
                }
                // A sampler's value is its texture unit.
                if (is_sampler(type)) _note_sampler(op, static_cast<GLuint>(uniform.ints[0]));
                op.uniforms.push_back(std::move(uniform));
            }
        }
        glActiveTexture(static_cast<GLenum>(saved_unit));
    }

    void _note_sampler(Op& op, GLuint unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        // The texture on that unit's 2D binding; 0 is kept, so the unit is bound to 0 again at
        // replay.
        const auto texture = static_cast<GLuint>(replay_detail::get_int(GL_TEXTURE_BINDING_2D));
        op.samplers.push_back({unit, texture});
        if (texture == 0) return;
        // Sampling parameters are kept per texture, so a texture the frame both samples and draws
        // into gets the same parameters in the twin's copy.
        Sampling& sampling = _sampling[texture];
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &sampling.min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &sampling.mag_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &sampling.wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &sampling.wrap_t);
    }

    // The bytes of a GL buffer, read through the copy-read binding so no binding the engine
    // relies on changes.
    int _note_buffer(GLuint name) {
        // Cached by name: a buffer's bytes are taken at its first use in the frame, and later
        // changes within the same frame are not seen.
        auto found = _buffer_index.find(name);
        if (found != _buffer_index.end()) return found->second;
        Buffer buffer;
        const GLint previous = replay_detail::get_int(GL_COPY_READ_BUFFER_BINDING);
        glBindBuffer(GL_COPY_READ_BUFFER, name);
        GLint size = 0;
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        buffer.bytes.resize(static_cast<size_t>(size));
        if (size > 0) {
            if (const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, size, GL_MAP_READ_BIT)) {
                std::memcpy(buffer.bytes.data(), mapped, static_cast<size_t>(size));
                glUnmapBuffer(GL_COPY_READ_BUFFER);
            }
        }
        glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
        _buffers.push_back(std::move(buffer));
        return _buffer_index[name] = static_cast<int>(_buffers.size() - 1);
    }

    // Client memory is copied now because the pointer need not hold the same bytes when the twin
    // runs. Each call adds a new buffer.
    int _note_client_bytes(const void* data, size_t size) {
        Buffer buffer;
        buffer.bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        _buffers.push_back(std::move(buffer));
        return static_cast<int>(_buffers.size() - 1);
    }

    // A pack buffer of the twin's own per engine pack buffer, of the same size.
    int _note_pack_buffer(GLuint name) {
        auto found = _pack_index.find(name);
        if (found != _pack_index.end()) return found->second;
        const GLint previous = replay_detail::get_int(GL_COPY_READ_BUFFER_BINDING);
        glBindBuffer(GL_COPY_READ_BUFFER, name);
        GLint size = 0;
        // Only the size is taken; the twin's pack buffer starts zeroed and is filled by the
        // replayed reads.
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous));
        Buffer buffer;
        buffer.bytes.resize(static_cast<size_t>(size));
        _buffers.push_back(std::move(buffer));
        return _pack_index[name] = static_cast<int>(_buffers.size() - 1);
    }

    static size_t index_size(GLenum type) {
        // Any type other than unsigned int or unsigned short is taken as one byte.
        return type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
    }

    void _note_indices(Op& op, const void* indices, GLint& vertices) {
        const size_t bytes = index_size(op.index_type) * static_cast<size_t>(op.count);
        const GLint bound = replay_detail::get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING);
        const char* data = nullptr;
        if (bound != 0) {
            op.index_buffer = _note_buffer(static_cast<GLuint>(bound));
            // With an element buffer bound, `indices` is a byte offset into that buffer; it is
            // stored in `first` and passed back to glDrawElements at replay.
            op.first = static_cast<GLint>(reinterpret_cast<intptr_t>(indices));  // byte offset
            data = _buffers[static_cast<size_t>(op.index_buffer)].bytes.data() + op.first;
        } else {
            // Client indices are copied, so the twin's copy starts at offset 0.
            op.index_buffer = _note_client_bytes(indices, bytes);
            op.first = 0;
            data = _buffers[static_cast<size_t>(op.index_buffer)].bytes.data();
        }
        GLint highest = 0;
        // Scans for the highest index; indices {5, 2, 9} give 10 vertices.
        for (GLsizei i = 0; i < op.count; ++i) {
            GLint index = 0;
            switch (op.index_type) {
                case GL_UNSIGNED_INT: index = static_cast<GLint>(reinterpret_cast<const GLuint*>(data)[i]); break;
                case GL_UNSIGNED_SHORT: index = reinterpret_cast<const GLushort*>(data)[i]; break;
                default: index = reinterpret_cast<const GLubyte*>(data)[i]; break;
            }
            highest = std::max(highest, index);
        }
        vertices = highest + 1;
    }

    static size_t type_size(GLenum type) {
        switch (type) {
            case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
            case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: return 2;
            // Float, int and every other type not listed count as four bytes.
            default: return 4;
        }
    }

    void _note_attributes(Op& op, const ProgramTexts&, GLint vertices) {
        GLint active = 0;
        glGetProgramiv(op.program, GL_ACTIVE_ATTRIBUTES, &active);
        for (GLint i = 0; i < active; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(op.program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
            // The location is in the engine's program; _build_draw looks the name up again in the
            // twin's program.
            const GLint location = glGetAttribLocation(op.program, name);
            if (location < 0) continue;
            const auto index = static_cast<GLuint>(location);
            Attribute attribute;
            attribute.name = name;
            GLint value = 0;
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            attribute.enabled = value != 0;
            if (!attribute.enabled) {
                // A disabled attribute keeps its current value, which _draw sets at replay.
                glGetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, attribute.current);
                op.attributes.push_back(std::move(attribute));
                continue;
            }
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
            attribute.type = static_cast<GLenum>(value);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
            attribute.normalized = value != 0 ? GL_TRUE : GL_FALSE;
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
            void* pointer = nullptr;
            glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            // A bound buffer is copied and the pointer becomes an offset into it; with no buffer,
            // a non-null pointer is client memory.
            if (value != 0) {
                attribute.buffer = _note_buffer(static_cast<GLuint>(value));
                attribute.offset = reinterpret_cast<intptr_t>(pointer);
            } else if (pointer) {
                const size_t element = static_cast<size_t>(attribute.size) * type_size(attribute.type);
                const size_t stride = attribute.stride > 0 ? static_cast<size_t>(attribute.stride) : element;
                // The last vertex needs only its own element. Three floats with stride 16 over 4
                // vertices take 16 × 3 + 12 = 60 bytes; two floats with stride 0 take 8 × 3 + 8 =
                // 32.
                const size_t bytes = stride * static_cast<size_t>(std::max(vertices - 1, 0)) + element;
                attribute.buffer = _note_client_bytes(pointer, bytes);
            }
            // An enabled attribute with neither a buffer nor a pointer keeps buffer −1, and _draw
            // gives it the default current value.
            op.attributes.push_back(std::move(attribute));
        }
    }

    // ---- building the twin

    struct Sampling {
        GLint min_filter = GL_LINEAR;
        GLint mag_filter = GL_LINEAR;
        GLint wrap_s = GL_CLAMP_TO_EDGE;
        GLint wrap_t = GL_CLAMP_TO_EDGE;
    };

    // Compile errors are not checked here; they show up as a failed link in _build.
    static GLuint compile(GLenum kind, const std::string& text) {
        GLuint shader = glCreateShader(kind);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    void _build() {
        SavedState saved;
        for (auto& entry : _programs) {
            ProgramTexts& texts = entry.second;
            texts.bare = glCreateProgram();
            const GLuint vertex = compile(GL_VERTEX_SHADER, texts.vertex);
            const GLuint fragment = compile(GL_FRAGMENT_SHADER, texts.fragment);
            glAttachShader(texts.bare, vertex);
            glAttachShader(texts.bare, fragment);
            glLinkProgram(texts.bare);
            // Deleting the shaders right after linking is allowed; GL keeps attached shaders alive
            // along with the program.
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            GLint linked = GL_FALSE;
            glGetProgramiv(texts.bare, GL_LINK_STATUS, &linked);
            // time_against_bare refuses to time a twin that has an unlinked program.
            if (linked != GL_TRUE) ++_unlinked;
        }
        // Every target gets a texture and a framebuffer, key 0 included, so the twin draws what
        // the engine sent to the default framebuffer into a texture of its own.
        for (auto& entry : _targets) _make_target(entry.first, entry.second);
        // All buffers, whether vertex, index, pack or client copies, are uploaded through the
        // array binding with their recorded bytes; a pack buffer's bytes are zero.
        for (Buffer& buffer : _buffers) {
            glGenBuffers(1, &buffer.bare);
            glBindBuffer(GL_ARRAY_BUFFER, buffer.bare);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes.size()),
                         buffer.bytes.empty() ? nullptr : buffer.bytes.data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (Op& op : _ops) {
            // Only draws need a vertex array and twin locations.
            if (op.kind == Op::kDraw) _build_draw(op);
        }
        saved.restore();
    }

    void _make_target(GLuint engine_texture, Target& target) {
        // If the engine sampled this texture during the frame, its sampling parameters carry over.
        if (_sampling.count(engine_texture)) {
            const Sampling& sampling = _sampling[engine_texture];
            target.min_filter = sampling.min_filter;
            target.mag_filter = sampling.mag_filter;
            target.wrap_s = sampling.wrap_s;
            target.wrap_t = sampling.wrap_t;
        }
        GLenum internal = GL_RGBA8;
        GLenum type = GL_UNSIGNED_BYTE;
        // A float target with more than 16 red bits becomes RGBA32F, and one with 16 or fewer
        // becomes RGBA16F with half floats; every other target is RGBA8.
        if (target.component_type == GL_FLOAT) {
            internal = target.red_bits > 16 ? GL_RGBA32F : GL_RGBA16F;
            type = target.red_bits > 16 ? GL_FLOAT : GL_HALF_FLOAT;
        }
        glGenTextures(1, &target.texture);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, target.min_filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, target.mag_filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, target.wrap_s);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, target.wrap_t);
        // Allocated at the largest area the frame used, without texels.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), target.width, target.height, 0, GL_RGBA, type,
                     nullptr);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    }

    void _build_draw(Op& op) {
        // The program is already in _programs because note_draw noted it.
        const GLuint program = _programs[op.program].bare;
        // Twin locations are looked up by name because they may differ from the engine program's;
        // a location of −1 makes the later glUniform call do nothing.
        for (Uniform& uniform : op.uniforms) uniform.bare_location = glGetUniformLocation(program, uniform.name.c_str());
        // A texture the frame draws into is sampled from the twin's own copy of it.
        for (Sampler& sampler : op.samplers) {
            auto drawn = _targets.find(sampler.texture);
            // Texture 0 is left alone, because key 0 in _targets stands for the default
            // framebuffer, not a texture.
            if (sampler.texture != 0 && drawn != _targets.end()) sampler.texture = drawn->second.texture;
        }
        // One vertex array per draw holds that draw's pointers and element buffer.
        glGenVertexArrays(1, &op.vertex_array);
        glBindVertexArray(op.vertex_array);
        for (Attribute& attribute : op.attributes) {
            attribute.bare_location = glGetAttribLocation(program, attribute.name.c_str());
            // Attributes skipped here are set as current values by _draw.
            if (attribute.bare_location < 0 || !attribute.enabled || attribute.buffer < 0) continue;
            const auto index = static_cast<GLuint>(attribute.bare_location);
            glBindBuffer(GL_ARRAY_BUFFER, _buffers[static_cast<size_t>(attribute.buffer)].bare);
            glVertexAttribPointer(index, attribute.size, attribute.type, attribute.normalized, attribute.stride,
                                  reinterpret_cast<const void*>(attribute.offset));
            glEnableVertexAttribArray(index);
        }
        // The element buffer binding is vertex-array state, so it is bound while the array is
        // bound.
        if (op.indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[static_cast<size_t>(op.index_buffer)].bare);
        // The vertex array is unbound first; the array buffer binding is not vertex-array state,
        // so unbinding it afterwards leaves the array as built.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // ---- one frame of the twin

    void _run_op(const Op& op) {
        // A map needs no framebuffer.
        if (op.kind == Op::kMap) {
            _map(op);
            return;
        }
        // at() finds every target, because _note_target added one for each clear, draw and read;
        // the twin's framebuffer takes the place of the engine's.
        glBindFramebuffer(GL_FRAMEBUFFER, _targets.at(op.target).framebuffer);
        switch (op.kind) {
            case Op::kClear: _clear(op); break;
            case Op::kDraw: _draw(op); break;
            // Only reads reach the default case.
            default: _read(op); break;
        }
    }

    void _fixed_state(const Op& op) {
        glViewport(op.viewport[0], op.viewport[1], op.viewport[2], op.viewport[3]);
        set_enabled(GL_SCISSOR_TEST, op.scissor);
        // The scissor box is set only when scissoring is on.
        if (op.scissor) glScissor(op.scissor_box[0], op.scissor_box[1], op.scissor_box[2], op.scissor_box[3]);
    }

    void _clear(const Op& op) {
        _fixed_state(op);
        glClearColor(op.clear_color[0], op.clear_color[1], op.clear_color[2], op.clear_color[3]);
        glClear(op.clear_mask);
    }

    void _draw(const Op& op) {
        _fixed_state(op);
        // Each capability is set on every draw, but its factors and modes are set only when it is
        // on.
        set_enabled(GL_BLEND, op.blend);
        if (op.blend) {
            glBlendFuncSeparate(op.blend_factors[0], op.blend_factors[1], op.blend_factors[2], op.blend_factors[3]);
            glBlendEquationSeparate(op.blend_equations[0], op.blend_equations[1]);
        }
        set_enabled(GL_CULL_FACE, op.cull);
        if (op.cull) {
            glCullFace(op.cull_face);
            glFrontFace(op.front_face);
        }
        set_enabled(GL_DEPTH_TEST, op.depth_test);
        glUseProgram(_programs[op.program].bare);
        // Sampler uniforms set their units here, and the textures are bound to those units next.
        for (const Uniform& uniform : op.uniforms) _set_uniform(uniform);
        for (const Sampler& sampler : op.samplers) {
            glActiveTexture(GL_TEXTURE0 + sampler.unit);
            glBindTexture(GL_TEXTURE_2D, sampler.texture);
        }
        glBindVertexArray(op.vertex_array);
        // Values without an array are context state, not vertex-array state.
        for (const Attribute& attribute : op.attributes) {
            if (attribute.bare_location >= 0 && (!attribute.enabled || attribute.buffer < 0)) {
                glVertexAttrib4fv(static_cast<GLuint>(attribute.bare_location), attribute.current);
            }
        }
        if (op.indexed) {
            // `first` is a byte offset into the element buffer, or 0 for copied client indices.
            glDrawElements(op.mode, op.count, op.index_type, reinterpret_cast<const void*>(static_cast<intptr_t>(op.first)));
        } else {
            glDrawArrays(op.mode, op.first, op.count);
        }
        // Unbound so that later element-buffer binds cannot change this draw's vertex array.
        glBindVertexArray(0);
    }

    // Sets one element per call. Matrices are passed untransposed, since glGetUniformfv returned
    // them in column order. Ints, bools and samplers that are not vectors go through glUniform1iv.
    static void _set_uniform(const Uniform& uniform) {
        const GLint at = uniform.bare_location;
        const GLfloat* f = uniform.floats.data();
        const GLint* i = uniform.ints.data();
        switch (uniform.type) {
            case GL_FLOAT: glUniform1fv(at, 1, f); break;
            case GL_FLOAT_VEC2: glUniform2fv(at, 1, f); break;
            case GL_FLOAT_VEC3: glUniform3fv(at, 1, f); break;
            case GL_FLOAT_VEC4: glUniform4fv(at, 1, f); break;
            case GL_FLOAT_MAT2: glUniformMatrix2fv(at, 1, GL_FALSE, f); break;
            case GL_FLOAT_MAT3: glUniformMatrix3fv(at, 1, GL_FALSE, f); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(at, 1, GL_FALSE, f); break;
            case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(at, 1, i); break;
            case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(at, 1, i); break;
            case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(at, 1, i); break;
            default: glUniform1iv(at, 1, i); break;
        }
    }

    void _read(const Op& op) {
        glPixelStorei(GL_PACK_ALIGNMENT, op.pack_alignment);
        if (op.pack_buffer >= 0) {
            // The pixels go into the twin's pack buffer at the noted offset, just as they went
            // into the engine's.
            glBindBuffer(GL_PIXEL_PACK_BUFFER, _buffers[static_cast<size_t>(op.pack_buffer)].bare);
            glReadPixels(op.read_box[0], op.read_box[1], op.read_box[2], op.read_box[3], op.read_format, op.read_type,
                         reinterpret_cast<void*>(op.read_offset));
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            return;
        }
        // 16 bytes per pixel covers four 4-byte components, so a 1280×720 read needs 14,745,600
        // bytes. The scratch only grows and is reused across reads.
        const size_t bytes = static_cast<size_t>(op.read_box[2]) * static_cast<size_t>(op.read_box[3]) * 16;
        if (_client_pixels.size() < bytes) _client_pixels.resize(bytes);
        glReadPixels(op.read_box[0], op.read_box[1], op.read_box[2], op.read_box[3], op.read_format, op.read_type,
                     _client_pixels.data());
    }

    // A pack buffer's bytes are copied out as whoever reads back pixels does.
    void _map(const Op& op) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, _buffers[static_cast<size_t>(op.pack_buffer)].bare);
        // Copies the mapped range out as the engine's reader would; the scratch grows to fit the
        // largest range.
        if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, op.map_range[0], op.map_range[1], op.map_access)) {
            const auto bytes = static_cast<size_t>(op.map_range[1]);
            if (_client_pixels.size() < bytes) _client_pixels.resize(bytes);
            std::memcpy(_client_pixels.data(), mapped, bytes);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    void _release() {
        for (auto& entry : _programs) {
            // Programs are made only in _build, so 0 means none was made.
            if (entry.second.bare) glDeleteProgram(entry.second.bare);
        }
        for (auto& entry : _targets) {
            glDeleteFramebuffers(1, &entry.second.framebuffer);
            glDeleteTextures(1, &entry.second.texture);
        }
        for (Buffer& buffer : _buffers) glDeleteBuffers(1, &buffer.bare);
        for (Op& op : _ops) {
            if (op.vertex_array) glDeleteVertexArrays(1, &op.vertex_array);
        }
    }

    // The noted calls, in frame order.
    std::vector<Op> _ops;
    // Keyed by the engine's program names.
    std::map<GLuint, ProgramTexts> _programs;
    std::map<GLuint, Target> _targets;
    std::map<GLuint, Sampling> _sampling;
    // Every buffer copy and pack buffer; ops and attributes refer to them by index.
    std::vector<Buffer> _buffers;
    std::map<GLuint, int> _buffer_index;
    std::map<GLuint, int> _pack_index;
    // Scratch space for client reads and mapped copies.
    std::vector<char> _client_pixels;
    int _unlinked = 0;
    int _largest_difference = -1;
};

// Times `engine_frame` (which must end with the GPU done) for `state`'s iterations against its bare
// twin: one frame warms up, the next is recorded, and every timed engine frame is followed by one
// frame of the twin, timed apart, so that the load of a shared machine falls on both alike. The
// benchmark's own time is the engine's; `report_draws` adds the twin's time per draw. Render
// thread only.
template <typename Frame>
void time_against_bare(benchmark::State& state, Frame&& engine_frame, bool report_draws = false) {
    GlFrameReplay replay;
    // The first frame warms the engine up and is not recorded.
    engine_frame();
    replay.record(engine_frame);
    if (replay.unlinked_programs() > 0) {
        state.SkipWithError("a program of the bare twin does not link");
        return;
    }
    // One untimed twin frame warms the twin up before the loop.
    replay.time_frame();
    double engine_seconds = 0;
    double bare_seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        engine_frame();
        engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The twin's frame is timed separately and kept out of the benchmark's own time.
        state.PauseTiming();
        bare_seconds += replay.time_frame();
        state.ResumeTiming();
    }
    replay.report(state, engine_seconds, bare_seconds, static_cast<long long>(state.iterations()));
    // Per-draw times are averaged over five extra twin frames.
    if (report_draws) replay.report_draws(state, 5);
}

}  // namespace ae::bench

// ---- the stand-in entry points

#define AE_REPLAY_REAL(name) \
    static const auto real_##name = ae::bench::replay_detail::real<decltype(&name)>(#name)

extern "C" {

// Each lookup is a function-local static, so dlsym runs once per entry point, at its first call.
// Because these functions are defined in a header, only one source file of the executable can
// include it.
GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    AE_REPLAY_REAL(glDrawArrays);
    // Noted before the real call, so the state read back is the state this draw runs under; a
    // non-indexed draw has no index type, so 0 is passed.
    if (auto* replay = ae::bench::replay_detail::recording()) replay->note_draw(mode, first, count, 0, nullptr, false);
    real_glDrawArrays(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    AE_REPLAY_REAL(glDrawElements);
    if (auto* replay = ae::bench::replay_detail::recording()) replay->note_draw(mode, 0, count, type, indices, true);
    real_glDrawElements(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glClear(GLbitfield mask) {
    AE_REPLAY_REAL(glClear);
    if (auto* replay = ae::bench::replay_detail::recording()) replay->note_clear(mask);
    real_glClear(mask);
}

GL_APICALL void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         void* pixels) {
    AE_REPLAY_REAL(glReadPixels);
    if (auto* replay = ae::bench::replay_detail::recording()) {
        replay->note_read(x, y, width, height, format, type, pixels);
    }
    real_glReadPixels(x, y, width, height, format, type, pixels);
}

GL_APICALL void* GL_APIENTRY glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    AE_REPLAY_REAL(glMapBufferRange);
    // Noted before the real map runs; note_map keeps only pack-buffer maps.
    if (auto* replay = ae::bench::replay_detail::recording()) replay->note_map(target, offset, length, access);
    return real_glMapBufferRange(target, offset, length, access);
}

// Counts a call of one kind while recording and passes it on unchanged.
#define AE_REPLAY_COUNTED(name, field, params, args)                                      \
    GL_APICALL void GL_APIENTRY name params {                                             \
        AE_REPLAY_REAL(name);                                                             \
        if (auto* replay = ae::bench::replay_detail::recording()) ++replay->counts.field; \
        real_##name args;                                                                 \
    }

// The twin's own uploads, links and glFinish calls also pass through here, but they are not
// counted because recording is off by then.
AE_REPLAY_COUNTED(glTexImage2D, uploads,
                  (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels),
                  (target, level, internalformat, width, height, border, format, type, pixels))
AE_REPLAY_COUNTED(glTexSubImage2D, uploads,
                  (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                   GLenum format, GLenum type, const void* pixels),
                  (target, level, xoffset, yoffset, width, height, format, type, pixels))
AE_REPLAY_COUNTED(glBufferData, uploads, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
                  (target, size, data, usage))
AE_REPLAY_COUNTED(glBufferSubData, uploads, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
                  (target, offset, size, data))
AE_REPLAY_COUNTED(glLinkProgram, programs, (GLuint program), (program))
AE_REPLAY_COUNTED(glFinish, waits, (), ())

}  // extern "C"

#undef AE_REPLAY_COUNTED
#undef AE_REPLAY_REAL

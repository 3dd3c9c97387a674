// Running a frame's draws: view set-up and clears, draw state, vertex streams, textures and
// uniforms (the predefined transforms among them).
#include <algorithm>
#include <cstring>

#include "engine/rendering/gfx/gl_backend.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx::detail {

namespace {

// Each output element is the dot product of row `row` of `a` with column `column` of `b`, both
// read column-major, so `a` applies after `b` to a vector: multiply(view, model, out) sends a
// point through the model matrix first. `out` must be a third array, as it is written while the
// inputs are still being read.
void multiply(const float* a, const float* b, float* out) {  // out = a × b, column-major
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    }
}

// Stands in for the model matrix when a draw carries no transforms.
const float k_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Only Uint8 and Int16 map to integer GL types; every other attribute type falls to the default
// and is sent as GL_FLOAT.
GLenum gl_attrib_type(AttribType::Enum type) {
    switch (type) {
        case AttribType::Uint8: return GL_UNSIGNED_BYTE;
        case AttribType::Int16: return GL_SHORT;
        default: return GL_FLOAT;
    }
}

// The primitive bits of the state pick the GL mode; a zero field, or any code not listed, draws
// triangles.
GLenum primitive(uint64_t state) {
    switch (state & STATE_PT_MASK) {
        case STATE_PT_TRISTRIP: return GL_TRIANGLE_STRIP;
        case STATE_PT_LINES: return GL_LINES;
        case STATE_PT_LINESTRIP: return GL_LINE_STRIP;
        case STATE_PT_POINTS: return GL_POINTS;
        default: return GL_TRIANGLES;
    }
}

}  // namespace

// Transient streams read this data from offset 0 of the single transient buffer, each at its own
// `start`. A zero size returns at once and leaves the buffer and its previous contents untouched.
void GlBackend::upload_transient(const uint8_t* data, uint32_t size) {
    if (!size) return;
    glBindBuffer(GL_ARRAY_BUFFER, _transient_buffer);
    // Orphan last frame's storage so the upload need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, k_transient_vertex_bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sets every piece of fixed-function state a draw can change, so nothing carries over from the
// previous draw's state; run_draws calls it only when the state or the blend colour differs from
// the last pair applied.
void GlBackend::apply_state(uint64_t state, uint32_t rgba) {
    glColorMask((state & STATE_WRITE_R) != 0, (state & STATE_WRITE_G) != 0, (state & STATE_WRITE_B) != 0,
                (state & STATE_WRITE_A) != 0);
    glDepthMask((state & STATE_WRITE_Z) != 0);
    // Depth test code 0 means no test; codes 1 to 8 index k_depth_func, so code 2 gives GL_LEQUAL,
    // and 0 or anything above 8 gives GL_ALWAYS.
    const uint64_t test = (state & STATE_DEPTH_TEST_MASK) >> STATE_DEPTH_TEST_SHIFT;
    static const GLenum k_depth_func[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_NEVER, GL_ALWAYS};
    // Without a test GL would also skip depth writes; ALWAYS keeps them.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(test >= 1 && test <= 8 ? k_depth_func[test - 1] : GL_ALWAYS);
    // With counter-clockwise as the front face, CW culling drops the back faces, which are the
    // clockwise triangles, and CCW culling drops the counter-clockwise ones; with both bits set,
    // CW wins.
    if (state & (STATE_CULL_CW | STATE_CULL_CCW)) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace((state & STATE_CULL_CW) ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // The blend field packs four 4-bit factor codes, in the order glBlendFuncSeparate takes them:
    // source RGB in bits 0-3, destination RGB in 4-7, source alpha in 8-11 and destination alpha
    // in 12-15. A zero field turns blending off.
    const uint64_t blend = (state & STATE_BLEND_MASK) >> STATE_BLEND_SHIFT;
    if (!blend) {
        glDisable(GL_BLEND);
        return;
    }
    static const GLenum k_factor[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_CONSTANT_COLOR,
                                      GL_ONE_MINUS_CONSTANT_COLOR};
    // A factor left out keeps that side as it would be without blending: source ONE, destination ZERO.
    auto factor = [&](int shift, GLenum unset) {
        // Code 1 is GL_ZERO and code 13 is GL_ONE_MINUS_CONSTANT_COLOR. For example, field 0x65
        // gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA for RGB, and the zero alpha codes fall back to
        // ONE and ZERO.
        const uint64_t code = (blend >> shift) & 0xF;
        return code >= 1 && code <= 13 ? k_factor[code - 1] : unset;
    };
    static const GLenum k_equation[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    // The low three bits pick the RGB equation and the bits above them the alpha one; codes 0 to 4
    // index k_equation, and any higher code gives GL_FUNC_ADD.
    const uint64_t equation = (state & STATE_BLEND_EQUATION_MASK) >> STATE_BLEND_EQUATION_SHIFT;
    auto pick = [&](uint64_t code) { return code < 5 ? k_equation[code] : GL_FUNC_ADD; };
    glEnable(GL_BLEND);
    glBlendFuncSeparate(factor(0, GL_ONE), factor(4, GL_ZERO), factor(8, GL_ONE), factor(12, GL_ZERO));
    glBlendEquationSeparate(pick(equation & 7), pick(equation >> 3));
    // The constant is packed as 0xRRGGBBAA: 0xff800000 gives red 1.0, green 128/255 ≈ 0.502, blue
    // 0 and alpha 0.
    glBlendColor((rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f, (rgba & 0xFF) / 255.0f);
}

// Transient streams and unset slots both give null; callers tell them apart by whether the
// StreamRef carries a layout.
GlBackend::Buffer* GlBackend::vertex_stream(const StreamRef& ref) {
    if (ref.idx == k_invalid_handle) return nullptr;
    if (ref.kind == StreamKind::Static) return &_vertex_buffers[ref.idx];
    if (ref.kind == StreamKind::Dynamic) return &_dynamic_vertex_buffers[ref.idx];
    return nullptr;
}

// Works in two passes. The first takes the smallest vertex count any set stream can supply. The
// second points each program attribute at the first stream whose layout holds that attribute.
// Arrays enabled for the previous draw are disabled first, so no attribute reads a stale buffer.
bool GlBackend::bind_streams(const Program& program, const Draw& draw, uint32_t& vertex_count) {
    for (GLint location : _enabled_locations) glDisableVertexAttribArray(GLuint(location));
    _enabled_locations.clear();
    vertex_count = UINT32_MAX;
    for (uint8_t s = 0; s < draw.stream_count; ++s) {
        const StreamRef& ref = draw.streams[s];
        const Buffer* buffer = vertex_stream(ref);
        if (!buffer && !ref.layout) continue;  // a stream number left out
        const VertexLayout& layout = buffer ? buffer->layout : *ref.layout;
        // A transient stream has no stored size, so its size is taken as exactly start + num
        // vertices: stride 32, start 10 and num 6 give 512 bytes, which leaves available = 6.
        const uint32_t size = buffer ? buffer->size : ref.start * layout.stride() + ref.num * layout.stride();
        // A static or dynamic slot whose buffer was never made fails the whole draw instead of
        // skipping the stream; the zero-stride test also keeps the divisions below from dividing
        // by zero.
        if ((buffer && !buffer->id) || !layout.stride()) return false;
        // Counts the whole vertices past `start`, or 0 when `start` is at or past the end: a
        // 1000-byte buffer of stride 24 holds 41 vertices, so start 40 leaves 1.
        const uint32_t available = size / layout.stride() > ref.start ? size / layout.stride() - ref.start : 0;
        // The draw uses the shortest stream's count: streams with 100 and 60 vertices available
        // draw 60.
        vertex_count = std::min(vertex_count, std::min(ref.num, available));
    }
    for (const ProgramAttrib& attrib : program.attribs) {
        bool bound = false;
        for (uint8_t s = 0; s < draw.stream_count && !bound; ++s) {
            const StreamRef& ref = draw.streams[s];
            const Buffer* buffer = vertex_stream(ref);
            if (!buffer && !ref.layout) continue;
            const VertexLayout& layout = buffer ? buffer->layout : *ref.layout;
            if (!layout.has(attrib.attrib)) continue;
            const VertexLayout::Element& element = layout.element(attrib.attrib);
            // Transient data is read from the shared transient buffer. `start` is folded into the
            // attribute offset because glDrawArrays always begins at vertex 0.
            glBindBuffer(GL_ARRAY_BUFFER, buffer ? buffer->id : _transient_buffer);
            const uintptr_t offset = uintptr_t(element.offset) + uintptr_t(ref.start) * layout.stride();
            if (element.as_int) {
                glVertexAttribIPointer(GLuint(attrib.location), element.num, gl_attrib_type(element.type),
                                       layout.stride(), reinterpret_cast<const void*>(offset));
            } else {
                glVertexAttribPointer(GLuint(attrib.location), element.num, gl_attrib_type(element.type),
                                      element.normalized, layout.stride(), reinterpret_cast<const void*>(offset));
            }
            glEnableVertexAttribArray(GLuint(attrib.location));
            // Recorded so that the next draw, or the end of the frame, disables exactly these
            // arrays.
            _enabled_locations.push_back(attrib.location);
            bound = true;
        }
        // An attribute that no stream supplies reads the constant (0, 0, 0, 1) for every vertex.
        if (!bound) glVertexAttrib4f(GLuint(attrib.location), 0.0f, 0.0f, 0.0f, 1.0f);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // UINT32_MAX remains only when every slot is empty or stream_count is 0; a stream with no
    // vertices available still counts as set and yields 0.
    return vertex_count != UINT32_MAX;  // some stream was set
}

// Caches the name lookup in the program's uniform. Every create_uniform or destroy_uniform bumps
// _uniform_generation, so the next call looks the name up again; a name not yet made gives
// k_invalid_handle.
uint16_t GlBackend::uniform_handle(const ProgramUniform& uniform) const {
    if (uniform.generation != _uniform_generation) {
        auto found = _uniform_by_name.find(uniform.name);
        uniform.handle = found == _uniform_by_name.end() ? k_invalid_handle : found->second;
        uniform.generation = _uniform_generation;
    }
    return uniform.handle;
}

// Matches by handle rather than by stage; the loop is short because shadow_samplers lists only the
// comparing uniforms.
bool GlBackend::reads_as_shadow(const Program& program, uint16_t sampler) const {
    for (uint16_t index : program.shadow_samplers) {
        if (uniform_handle(program.uniforms[index]) == sampler) return true;
    }
    return false;
}

// Binds each stage's texture to the unit of the same number. Stages without a texture keep
// whatever the previous draw bound there; set_uniforms points samplers that have no texture at
// their idle unit instead.
void GlBackend::bind_textures(const Program& program, const Draw& draw) {
    for (uint8_t stage = 0; stage < k_max_texture_stages; ++stage) {
        const TextureBinding& binding = draw.textures[stage];
        if (binding.texture == k_invalid_handle) continue;
        const Texture& texture = _textures[binding.texture];
        glActiveTexture(GL_TEXTURE0 + stage);
        // A zero target, as in a slot still holding a default TextureDesc, binds as 2D.
        glBindTexture(texture.desc.target ? texture.desc.target : GL_TEXTURE_2D, texture.id);
        // GL ES leaves a plain sampler's read of a comparing texture undefined and a shadow
        // sampler's read of a non-comparing one too, so the program's sampler decides: a depth
        // target made to be compared can still be read as depth, in the same frame or draw.
        const uint32_t own = texture.desc.flags;
        // SAMPLER_FROM_TEXTURE takes the flags the texture was made with; any other binding flags
        // replace those flags whole.
        uint32_t flags = binding.flags == SAMPLER_FROM_TEXTURE ? own : binding.flags;
        const bool compares = (flags & SAMPLER_COMPARE_MASK) != 0;
        const bool shadow = reads_as_shadow(program, binding.sampler);
        // A depth target made without comparison and read by a sampler2DShadow gets less-or-equal
        // comparison here; the same texture read by a plain sampler2D in another draw has its
        // comparison removed.
        if (shadow && !compares) flags |= SAMPLER_COMPARE_LEQUAL;
        if (!shadow && compares) flags &= ~SAMPLER_COMPARE_MASK;
        // Without comparison GL ES 3.0 filters depth only with the nearest texel; any other
        // filter leaves the texture incomplete.
        if (!shadow && is_depth_format(texture.desc.format)) {
            flags |= SAMPLER_MIN_POINT | SAMPLER_MAG_POINT | SAMPLER_MIP_POINT;
        }
        // Sampler 0 lets the texture's own parameters from create_texture apply; any change made
        // above needs a sampler object, cached by flags and by whether the texture has mips.
        const bool as_own = binding.flags == SAMPLER_FROM_TEXTURE && flags == own;
        glBindSampler(stage, as_own ? 0 : sampler_object(flags, texture.desc.mips > 1));
    }
    glActiveTexture(GL_TEXTURE0);
}

// Computes the predefined transforms once per draw from the view and the draw's first model
// matrix. Other uniforms read the value last written before the draw was submitted, and sampler
// uniforms are given a unit.
void GlBackend::set_uniforms(const Program& program, const View& view, const Draw& draw) {
    const float* model = draw.transforms.empty() ? k_identity : draw.transforms.data();
    float view_proj[16];
    float model_view[16];
    float model_view_proj[16];
    // view_proj = projection × view and model_view_proj = view_proj × model, so a vertex passes
    // through the model, then the view, then the projection. Only the first model matrix enters
    // these products.
    multiply(view.projection, view.view_matrix, view_proj);
    multiply(view.view_matrix, model, model_view);
    multiply(view_proj, model, model_view_proj);
    for (const ProgramUniform& uniform : program.uniforms) {
        switch (uniform.predefined) {
            case Predefined::ViewRect: {
                const float rect[4] = {float(view.rect[0]), float(view.rect[1]), float(view.rect[2]), float(view.rect[3])};
                glUniform4fv(uniform.location, 1, rect);
                continue;
            }
            case Predefined::Model: {
                // Uploads as many model matrices as the draw carries, at most the shader's array
                // size and at least one: u_model[4] with 3 matrices uploads 3, and a draw with
                // none uploads the identity once.
                const GLsizei count = std::max<GLsizei>(1, std::min<GLsizei>(uniform.size, GLsizei(draw.transforms.size() / 16)));
                glUniformMatrix4fv(uniform.location, count, GL_FALSE, model);
                continue;
            }
            case Predefined::ModelView: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, model_view); continue;
            case Predefined::ModelViewProj: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, model_view_proj); continue;
            case Predefined::Proj: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, view.projection); continue;
            case Predefined::View: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, view.view_matrix); continue;
            case Predefined::ViewProj: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, view_proj); continue;
            case Predefined::None: break;
        }
        const uint16_t handle = uniform_handle(uniform);
        // A sampler uniform reads the stage whose binding names its handle and holds a texture;
        // otherwise it reads its idle unit, which no stage uses. An invalid handle never matches a
        // stage.
        if (uniform.idle_unit >= 0) {
            GLint unit = uniform.idle_unit;
            for (uint8_t stage = 0; stage < k_max_texture_stages && handle != k_invalid_handle; ++stage) {
                if (draw.textures[stage].sampler == handle && draw.textures[stage].texture != k_invalid_handle) {
                    unit = stage;
                    break;
                }
            }
            glUniform1i(uniform.location, unit);
            continue;
        }
        if (handle == k_invalid_handle) continue;
        const Uniform& value = _uniforms[handle];
        // A handle of Sampler type gets no value when the program's uniform of that name is not a
        // GL sampler.
        if (value.type == UniformType::Sampler) continue;
        // The values are those at the draw's submission, not at the moment its view runs.
        const float* values = uniform_values(handle, draw.sequence);
        // Never more elements than were created, whatever size the shader declares.
        const GLsizei count = std::min<GLsizei>(uniform.size, value.num);
        if (value.type == UniformType::Mat4) {
            glUniformMatrix4fv(uniform.location, count, GL_FALSE, values);
        } else if (value.type == UniformType::Mat3) {
            glUniformMatrix3fv(uniform.location, count, GL_FALSE, values);
        } else {
            // Every type other than Mat4 and Mat3 is uploaded as an array of vec4.
            glUniform4fv(uniform.location, count, values);
        }
    }
}

// Binary search for the last write whose sequence is at most the draw's. With writes at 2 and 5,
// draw 4 reads the write at 2, draw 5 reads its own write at 5, and draws 0 and 1 read the values
// stored before the frame.
const float* GlBackend::uniform_values(uint16_t idx, uint32_t sequence) const {
    const Uniform& uniform = _uniforms[idx];
    auto found = _uniform_versions.find(idx);
    if (found == _uniform_versions.end()) return uniform.values.data();
    // The versions are in submission order; the stored values are those from before the frame.
    const std::vector<UniformVersion>& versions = found->second;
    auto after = std::upper_bound(versions.begin(), versions.end(), sequence,
                                  [](uint32_t at, const UniformVersion& version) { return at < version.sequence; });
    return after == versions.begin() ? uniform.values.data() : std::prev(after)->values;
}

// Numbers the draws and turns each uniform write into a full-length version tied to its draw. It
// runs the draws only with `submit`, then stores each uniform's last version as its value, so the
// writes reach later frames even without `submit`.
void GlBackend::draw(const View* views, std::vector<Draw>& draws, bool submit) {
    _drew_to_back_buffer = false;
    if (draws.empty()) return;
    // Each write keeps its own block, which stays put while the draws are sorted.
    _uniform_versions.clear();
    for (uint32_t i = 0; i < draws.size(); ++i) {
        draws[i].sequence = i;
        for (UniformWrite& write : draws[i].uniform_writes) {
            Uniform& uniform = _uniforms[write.idx];
            // Writes to a uniform that was never made, or was destroyed, are dropped.
            if (!uniform.live) continue;
            // A short write keeps the stored values after it, as an in-place update would.
            const float* before = uniform_values(write.idx, i);
            std::vector<float> whole(before, before + uniform.values.size());
            std::copy_n(write.values.begin(), std::min(write.values.size(), whole.size()), whole.begin());
            write.values.swap(whole);
            // The version points into the draw's own vector, so `draws` must not be resized or
            // destroyed until the versions are cleared below.
            _uniform_versions[write.idx].push_back({i, write.values.data(), write.values.size()});
        }
    }
    if (submit) run_draws(views, draws);
    // The last write of each uniform is what later frames read until it is set again.
    for (const auto& entry : _uniform_versions) {
        // Writes are pushed in submission order, so the back entry has the highest sequence.
        const UniformVersion& last = entry.second.back();
        Uniform& uniform = _uniforms[entry.first];
        std::copy_n(last.values, std::min(last.count, uniform.values.size()), uniform.values.begin());
    }
    _uniform_versions.clear();
}

// Sorts an index order and binds the view's target each time the view changes. It skips draws that
// cannot run and sets program and state only when they differ from the previous draw's. At the end
// it rebinds the frame buffer found on entry and leaves other state at fixed defaults.
void GlBackend::run_draws(const View* views, std::vector<Draw>& draws) {
    // Views run in id order. Within a view, sequential views keep submission order; the others
    // keep each program's draws together so that programs switch less, each in submission order.
    // The draws stay put; their order is sorted.
    _order.resize(draws.size());
    for (uint32_t i = 0; i < draws.size(); ++i) _order[i] = i;
    std::sort(_order.begin(), _order.end(), [&](uint32_t ia, uint32_t ib) {
        const Draw& a = draws[ia];
        const Draw& b = draws[ib];
        if (a.view != b.view) return a.view < b.view;
        // In a Default view, draws of programs 7, 3 and 7 (sequences 0, 1, 2) run as program 3
        // first, then program 7 at 0, then program 7 at 2; in any other mode they run 0, 1, 2.
        if (views[a.view].mode == ViewMode::Default && a.program != b.program) return a.program < b.program;
        return a.sequence < b.sequence;
    });
    GLint previous_fb = 0;
    // Saved so the caller's frame buffer is bound again at the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fb);
    // GL code beside the layer may have left any of these on.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(_vertex_array);
    // Forgetting the last program and state makes the first draw set both, whatever GL code
    // outside the layer changed in the meantime.
    _used_program = 0;
    _state_known = false;
    int current_view = -1;
    bool view_ready = false;
    for (uint32_t at : _order) {
        const Draw& draw = draws[at];
        const View& view = views[draw.view];
        if (int(draw.view) != current_view) {
            current_view = draw.view;
            // bind_view runs once for each view that has draws; a view without draws is neither
            // bound nor cleared here.
            view_ready = bind_view(view);
            _state_known = false;  // a clear changes the write masks
        }
        // Draws are dropped when their view has no target, when they have no program, or when
        // their program failed to link.
        if (!view_ready || draw.program == k_invalid_handle || !_programs[draw.program].id) continue;
        const Program& program = _programs[draw.program];
        uint32_t vertex_count = 0;
        // Draws are dropped when no stream is set or a stream's buffer was never made.
        if (!bind_streams(program, draw, vertex_count)) continue;
        const Buffer* index = nullptr;
        uint32_t count = vertex_count;
        if (draw.indexed) {
            index = &(draw.index_dynamic ? _dynamic_index_buffers : _index_buffers)[draw.index_idx];
            // Derives the index count from the byte size: 600 bytes of 16-bit indices hold 300. An
            // index buffer that was never made counts 0 indices, so its draw is skipped.
            const uint32_t total = index->id ? index->size / (index->index32 ? 4 : 2) : 0;
            if (draw.index_first >= total) continue;
            // index_num is cut to the indices left past index_first; the default UINT32_MAX draws
            // them all.
            count = std::min(draw.index_num, total - draw.index_first);
        }
        if (!count) continue;
        const bool feedback = draw.feedback_idx != k_invalid_handle;
        if (feedback && !feedback_fits(draw, count)) continue;
        if (!feedback && (draw.state & STATE_BLEND_INDEPENDENT)) copy_to_last_draw();
        // Program and state are set only when they differ from the previous draw's, so draws
        // sorted together by program switch program once.
        if (program.id != _used_program) glUseProgram(program.id);
        _used_program = program.id;
        if (!_state_known || draw.state != _applied_state || draw.blend_rgba != _applied_rgba) {
            apply_state(draw.state, draw.blend_rgba);
            _applied_state = draw.state;
            _applied_rgba = draw.blend_rgba;
            _state_known = true;
        }
        bind_textures(program, draw);
        set_uniforms(program, view, draw);
        // Feedback writes each vertex once, in order, whatever primitive the state names.
        const GLenum mode = feedback ? GL_POINTS : primitive(draw.state);
        if (feedback) begin_feedback(draw);
        if (index) {
            const uint32_t size = index->index32 ? 4 : 2;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index->id);
            // The offset is index_first in bytes: 16-bit indices starting at 10 begin at byte 20.
            glDrawElements(mode, GLsizei(count), index->index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(draw.index_first) * size));
        } else {
            glDrawArrays(mode, 0, GLsizei(count));
        }
        if (feedback) {
            // Each feedback draw is closed before the next draw runs: feedback ends, binding index
            // 0 is cleared and rasterizer discard is turned off.
            glEndTransformFeedback();
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
            glDisable(GL_RASTERIZER_DISCARD);
        }
    }
    // Runs once per frame, after every view has drawn.
    resolve_back_buffer();
    // Later GL code beside the layer finds writes on, tests and blending off and nothing bound.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The last draw's attribute arrays are disabled too, so the next frame's bind_streams starts
    // with none enabled.
    for (GLint location : _enabled_locations) glDisableVertexAttribArray(GLuint(location));
    _enabled_locations.clear();
    // Only the sampler objects are unbound; stage textures stay bound.
    for (uint8_t stage = 0; stage < k_max_texture_stages; ++stage) glBindSampler(stage, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_fb));
}

}  // namespace gfx::detail

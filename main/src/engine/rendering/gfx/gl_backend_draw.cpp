// Running a frame's draws: view set-up and clears, draw state, vertex streams, textures and
// uniforms (the predefined transforms among them).
#include <algorithm>
#include <cstring>

#include "engine/rendering/gfx/gl_backend.h"

namespace gfx::detail {

namespace {

void multiply(const float* a, const float* b, float* out) {  // out = a × b, column-major
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    }
}

const float k_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLenum gl_attrib_type(AttribType::Enum type) {
    switch (type) {
        case AttribType::Uint8: return GL_UNSIGNED_BYTE;
        case AttribType::Int16: return GL_SHORT;
        default: return GL_FLOAT;
    }
}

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

void GlBackend::upload_transient(const uint8_t* data, uint32_t size) {
    if (!size) return;
    glBindBuffer(GL_ARRAY_BUFFER, _transient_buffer);
    // Orphan last frame's storage so the upload need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, k_transient_vertex_bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlBackend::apply_state(uint64_t state) {
    glColorMask((state & STATE_WRITE_R) != 0, (state & STATE_WRITE_G) != 0, (state & STATE_WRITE_B) != 0,
                (state & STATE_WRITE_A) != 0);
    glDepthMask((state & STATE_WRITE_Z) != 0);
    const uint64_t test = (state & STATE_DEPTH_TEST_MASK) >> STATE_DEPTH_TEST_SHIFT;
    static const GLenum k_depth_func[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_NEVER, GL_ALWAYS};
    if (test >= 1 && test <= 8) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(k_depth_func[test - 1]);
    } else {
        // Without a test GL would also skip depth writes; ALWAYS keeps them.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
    }
    if (state & (STATE_CULL_CW | STATE_CULL_CCW)) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace((state & STATE_CULL_CW) ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glDisable(GL_BLEND);
}

void GlBackend::bind_view(const View& view) {
    const FrameBuffer* fb = view.frame_buffer != k_invalid_handle ? &_frame_buffers[view.frame_buffer] : nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, fb ? fb->id : 0);
    GLsizei width = view.rect[2];
    GLsizei height = view.rect[3];
    if (width == 0 || height == 0) {  // an unset rect covers the frame buffer
        width = fb && fb->width ? fb->width : 1;
        height = fb && fb->height ? fb->height : 1;
    }
    glViewport(view.rect[0], view.rect[1], width, height);
    glDisable(GL_SCISSOR_TEST);
    if (!view.clear_flags) return;
    GLbitfield mask = 0;
    if (view.clear_flags & CLEAR_COLOR) {
        const uint32_t c = view.clear_rgba;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor((c >> 24) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clear_flags & CLEAR_DEPTH) {
        glDepthMask(GL_TRUE);
        glClearDepthf(view.clear_depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (view.clear_flags & CLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(view.clear_stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

GlBackend::Buffer* GlBackend::vertex_stream(const StreamRef& ref) {
    if (ref.kind == StreamKind::Static) return &_vertex_buffers[ref.idx];
    if (ref.kind == StreamKind::Dynamic) return &_dynamic_vertex_buffers[ref.idx];
    return nullptr;
}

bool GlBackend::bind_streams(const Program& program, const Draw& draw, uint32_t& vertex_count) {
    for (GLint location : _enabled_locations) glDisableVertexAttribArray(GLuint(location));
    _enabled_locations.clear();
    vertex_count = UINT32_MAX;
    for (uint8_t s = 0; s < draw.stream_count; ++s) {
        const StreamRef& ref = draw.streams[s];
        const Buffer* buffer = vertex_stream(ref);
        const VertexLayout& layout = buffer ? buffer->layout : ref.layout;
        const uint32_t size = buffer ? buffer->size : ref.start * layout.stride() + ref.num * layout.stride();
        if ((buffer && !buffer->id) || !layout.stride()) return false;
        const uint32_t available = size / layout.stride() > ref.start ? size / layout.stride() - ref.start : 0;
        vertex_count = std::min(vertex_count, std::min(ref.num, available));
    }
    for (const ProgramAttrib& attrib : program.attribs) {
        bool bound = false;
        for (uint8_t s = 0; s < draw.stream_count && !bound; ++s) {
            const StreamRef& ref = draw.streams[s];
            const Buffer* buffer = vertex_stream(ref);
            const VertexLayout& layout = buffer ? buffer->layout : ref.layout;
            if (!layout.has(attrib.attrib)) continue;
            const VertexLayout::Element& element = layout.element(attrib.attrib);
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
            _enabled_locations.push_back(attrib.location);
            bound = true;
        }
        if (!bound) glVertexAttrib4f(GLuint(attrib.location), 0.0f, 0.0f, 0.0f, 1.0f);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return draw.stream_count > 0;
}

void GlBackend::bind_textures(const Draw& draw) {
    for (uint8_t stage = 0; stage < k_max_texture_stages; ++stage) {
        const TextureBinding& binding = draw.textures[stage];
        if (binding.texture == k_invalid_handle) continue;
        const Texture& texture = _textures[binding.texture];
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(texture.desc.target ? texture.desc.target : GL_TEXTURE_2D, texture.id);
        glBindSampler(stage, binding.flags == SAMPLER_FROM_TEXTURE ? 0 : sampler_object(binding.flags, texture.desc.mips > 1));
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlBackend::set_uniforms(const Program& program, const View& view, const Draw& draw) {
    const float* model = draw.transforms.empty() ? k_identity : draw.transforms.data();
    float view_proj[16];
    float model_view[16];
    float model_view_proj[16];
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
        auto found = _uniform_by_name.find(uniform.name);
        if (found == _uniform_by_name.end()) continue;
        const Uniform& value = _uniforms[found->second];
        const float* values = uniform_values(found->second, draw.sequence);
        if (value.type == UniformType::Sampler) {
            for (uint8_t stage = 0; stage < k_max_texture_stages; ++stage) {
                if (draw.textures[stage].sampler == found->second && draw.textures[stage].texture != k_invalid_handle) {
                    glUniform1i(uniform.location, stage);
                    break;
                }
            }
            continue;
        }
        // Never more elements than were created, whatever size the shader declares.
        const GLsizei count = std::min<GLsizei>(uniform.size, value.num);
        if (value.type == UniformType::Mat4) {
            glUniformMatrix4fv(uniform.location, count, GL_FALSE, values);
        } else if (value.type == UniformType::Mat3) {
            glUniformMatrix3fv(uniform.location, count, GL_FALSE, values);
        } else {
            glUniform4fv(uniform.location, count, values);
        }
    }
}

const float* GlBackend::uniform_values(uint16_t idx, uint32_t sequence) const {
    const Uniform& uniform = _uniforms[idx];
    auto found = _uniform_versions.find(idx);
    if (found == _uniform_versions.end()) return uniform.values.data();
    // The versions are in submission order; the stored values are those from before the frame.
    const float* values = uniform.values.data();
    for (const UniformVersion& version : found->second) {
        if (version.sequence > sequence) break;
        values = version.values;
    }
    return values;
}

void GlBackend::draw(const View* views, std::vector<Draw>& draws) {
    if (draws.empty()) return;
    // Each write keeps its own block, which stays put while the draws are sorted.
    _uniform_versions.clear();
    for (uint32_t i = 0; i < draws.size(); ++i) {
        draws[i].sequence = i;
        for (UniformWrite& write : draws[i].uniform_writes) {
            Uniform& uniform = _uniforms[write.idx];
            if (!uniform.live) continue;
            // A short write keeps the stored values after it, as an in-place update would.
            const float* before = uniform_values(write.idx, i);
            std::vector<float> whole(before, before + uniform.values.size());
            std::copy_n(write.values.begin(), std::min(write.values.size(), whole.size()), whole.begin());
            write.values.swap(whole);
            _uniform_versions[write.idx].push_back({i, write.values.data(), write.values.size()});
        }
    }
    // Views run in id order; draws within a view in submission order.
    std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.view < b.view; });
    GLint previous_fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fb);
    glBindVertexArray(_vertex_array);
    int current_view = -1;
    for (Draw& draw : draws) {
        const View& view = views[draw.view];
        if (int(draw.view) != current_view) {
            current_view = draw.view;
            bind_view(view);
        }
        if (draw.program == k_invalid_handle || !_programs[draw.program].id) continue;
        const Program& program = _programs[draw.program];
        uint32_t vertex_count = 0;
        if (!bind_streams(program, draw, vertex_count)) continue;
        glUseProgram(program.id);
        apply_state(draw.state);
        bind_textures(draw);
        set_uniforms(program, view, draw);
        if (draw.indexed) {
            const Buffer& index = (draw.index_dynamic ? _dynamic_index_buffers : _index_buffers)[draw.index_idx];
            if (!index.id) continue;
            const uint32_t size = index.index32 ? 4 : 2;
            const uint32_t total = index.size / size;
            if (draw.index_first >= total) continue;
            const uint32_t count = std::min(draw.index_num, total - draw.index_first);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index.id);
            glDrawElements(primitive(draw.state), GLsizei(count), index.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(draw.index_first) * size));
        } else if (vertex_count) {
            glDrawArrays(primitive(draw.state), 0, GLsizei(vertex_count));
        }
    }
    // The last write of each uniform is what later frames read until it is set again.
    for (const auto& entry : _uniform_versions) {
        const UniformVersion& last = entry.second.back();
        Uniform& uniform = _uniforms[entry.first];
        std::copy_n(last.values, std::min(last.count, uniform.values.size()), uniform.values.begin());
    }
    _uniform_versions.clear();
    for (GLint location : _enabled_locations) glDisableVertexAttribArray(GLuint(location));
    _enabled_locations.clear();
    for (uint8_t stage = 0; stage < k_max_texture_stages; ++stage) glBindSampler(stage, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_fb));
}

}  // namespace gfx::detail

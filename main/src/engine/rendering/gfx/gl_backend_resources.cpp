// GL objects behind the handles: textures, frame buffers, buffers, uniforms, shaders, programs.
#include <algorithm>
#include <cstring>

#include "engine/log/log.h"
#include "engine/rendering/gfx/gl_backend.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx::detail {

namespace {

constexpr GLenum k_texture_external_oes = 0x8D65;
constexpr GLenum k_clamp_to_border = 0x812D;
constexpr GLenum k_sampler_external_oes = 0x8D66;

// Reads the two low bits of flags the caller has already shifted down: 0 gives repeat, 1 mirrored
// repeat, 2 clamp to edge and 3 clamp to border.
GLint wrap_mode(uint32_t bits) {
    switch (bits & 3u) {
        case 1: return GL_MIRRORED_REPEAT;
        case 2: return GL_CLAMP_TO_EDGE;
        case 3: return GLint(k_clamp_to_border);
        default: return GL_REPEAT;
    }
}

// Indexed by Predefined; entry 0 is empty so that a Predefined value is its own index, and the
// name-matching loop starts at 1.
const char* const k_predefined_names[] = {"", "u_viewRect", "u_model", "u_modelView", "u_modelViewProj", "u_proj",
                                          "u_view", "u_viewProj"};

// The info log of a shader or program, for the error line of a failed compile or link.
template <typename GetLength, typename GetLog>
std::string info_log(GLuint object, GetLength get_length, GetLog get_log) {
    GLint length = 0;
    get_length(object, GL_INFO_LOG_LENGTH, &length);
    // A reported length of 0 still allocates one byte, so &log[0] is a valid place to write.
    std::string log(size_t(length > 0 ? length : 1), '\0');
    get_log(object, GLsizei(log.size()), nullptr, &log[0]);
    // Cuts the string at the first NUL, dropping the terminator GL wrote.
    log.resize(std::strlen(log.c_str()));
    return log;
}

// A vertex shader containing this name is marked as a feedback shader, and its program is linked
// to capture this output.
constexpr const char* k_feedback_varying = "v_transformFeedbackOut";

// Gives the bytes per element of a captured varying; any type not listed, such as a matrix, gives
// 0 and so a feedback stride of 0.
uint32_t varying_bytes(GLenum type) {
    switch (type) {
        case GL_FLOAT: case GL_INT: case GL_UNSIGNED_INT: return 4;
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_UNSIGNED_INT_VEC2: return 8;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_UNSIGNED_INT_VEC3: return 12;
        case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_UNSIGNED_INT_VEC4: return 16;
        default: return 0;
    }
}

// These types get an idle unit in create_program; any other uniform type is treated as a value.
bool is_sampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_2D_ARRAY_SHADOW: case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE: case GL_INT_SAMPLER_2D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_3D: case GL_UNSIGNED_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: case k_sampler_external_oes:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Sampler parameters from flags, set through `set` on a texture or a sampler object.
template <typename Set>
void apply_sampler_flags(uint32_t flags, bool mips, Set set) {
    set(GL_TEXTURE_WRAP_S, wrap_mode(flags >> SAMPLER_U_SHIFT));
    set(GL_TEXTURE_WRAP_T, wrap_mode(flags >> SAMPLER_V_SHIFT));
    set(GL_TEXTURE_WRAP_R, wrap_mode(flags >> SAMPLER_W_SHIFT));
    // Without mips the min filter has no mip part. With mips, MIP_POINT picks nearest or linear
    // between levels, so flags with no point bits give GL_LINEAR_MIPMAP_LINEAR.
    const bool min_point = flags & SAMPLER_MIN_POINT;
    GLint min_filter = min_point ? GL_NEAREST : GL_LINEAR;
    if (mips) {
        const bool mip_point = flags & SAMPLER_MIP_POINT;
        min_filter = min_point ? (mip_point ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                               : (mip_point ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    }
    set(GL_TEXTURE_MIN_FILTER, min_filter);
    set(GL_TEXTURE_MAG_FILTER, (flags & SAMPLER_MAG_POINT) ? GL_NEAREST : GL_LINEAR);
    const uint32_t compare = (flags & SAMPLER_COMPARE_MASK) >> SAMPLER_COMPARE_SHIFT;
    // Compare codes 1 to 8: less, less-or-equal, equal, greater-or-equal, greater, not-equal, never, always.
    static const GLint k_compare[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_NEVER, GL_ALWAYS};
    // Code 0 and any code above 8 turn comparison off.
    if (compare >= 1 && compare <= 8) {
        set(GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        set(GL_TEXTURE_COMPARE_FUNC, k_compare[compare - 1]);
    } else {
        set(GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
}

// Makes the vertex array that every draw shares and the transient buffer at its full size, and
// reads the unit count that caps idle units. It returns false if GL reported an error or either
// object has no name.
bool GlBackend::init() {
    glGenVertexArrays(1, &_vertex_array);
    glGenBuffers(1, &_transient_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, _transient_buffer);
    glBufferData(GL_ARRAY_BUFFER, k_transient_vertex_bytes, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_texture_units);
    return glGetError() == GL_NO_ERROR && _vertex_array && _transient_buffer;
}

// Each destroy call leaves its slot zeroed. A texture already destroyed through its frame buffer's
// destroy_textures is therefore met again with id 0 and deletes nothing.
void GlBackend::shutdown() {
    for (uint16_t i = 0; i < k_max_handles; ++i) {
        destroy_frame_buffer(i);
        destroy_texture(i);
        for (bool vertex : {true, false}) {
            destroy_buffer(vertex, false, i);
            destroy_buffer(vertex, true, i);
        }
        destroy_uniform(i);
        destroy_shader(i);
        destroy_program(i);
    }
    // Cached sampler objects are deleted here, all at once.
    for (auto& entry : _samplers) glDeleteSamplers(1, &entry.second);
    _samplers.clear();
    delete_multisampled_target();
    glDeleteVertexArrays(1, &_vertex_array);
    glDeleteBuffers(1, &_transient_buffer);
    _vertex_array = _transient_buffer = 0;
}

// Counts the names the layer created. Textures taken over through override_texture are left out,
// and a multisampled target counts as its frame buffer plus two renderbuffers.
uint32_t GlBackend::gl_object_count() const {
    uint32_t count = uint32_t(_samplers.size()) + (_vertex_array ? 1 : 0) + (_transient_buffer ? 1 : 0) +
                     (_msaa_frame_buffer ? 3 : 0);
    for (uint16_t i = 0; i < k_max_handles; ++i) {
        count += (_textures[i].id && _textures[i].owned) + (_frame_buffers[i].id != 0) + (_shaders[i] != 0) +
                 (_programs[i].id != 0) + (_vertex_buffers[i].id != 0) + (_dynamic_vertex_buffers[i].id != 0) +
                 (_index_buffers[i].id != 0) + (_dynamic_index_buffers[i].id != 0);
    }
    return count;
}

// Storage is made with glTexStorage, so a texture is remade rather than resized. The sampler flags
// go onto the texture itself, and bind_textures binds sampler 0 when a draw keeps them.
void GlBackend::create_texture(uint16_t idx, const TextureDesc& desc, const Memory* mem) {
    const FormatInfo* info = format_info(desc.format);
    Texture& texture = _textures[idx];
    texture = Texture{};
    texture.desc = desc;
    // A cube map has six sides, each holding every mip level, and `mem` must hold them all.
    const uint32_t sides = desc.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    const uint64_t needed = texture_data_size(*info, desc.width, desc.height, desc.depth, sides, desc.mips);
    // When the data is too short for all sides and mips, nothing is made and the slot keeps id 0,
    // so the texture is unusable.
    if (mem && mem->size < needed) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "texture %u: %u bytes given where %s %ux%u needs %llu\n", idx,
               mem->size, info->name, desc.width, desc.height, static_cast<unsigned long long>(needed));
        return;
    }
    glGenTextures(1, &texture.id);
    glBindTexture(desc.target, texture.id);
    if (desc.target == GL_TEXTURE_3D) {
        glTexStorage3D(desc.target, desc.mips, info->gl_internal, desc.width, desc.height, desc.depth);
    } else {
        glTexStorage2D(desc.target, desc.mips, info->gl_internal, desc.width, desc.height);
    }
    apply_sampler_flags(desc.flags, desc.mips > 1,
                        [&](GLenum name, GLint value) { glTexParameteri(desc.target, name, value); });
    if (mem) {
        // The rows in `mem` are tightly packed, so the unpack alignment is set to 1.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* data = mem->data;
        // The data is read side by side and, within a side, mip by mip from level 0, with no
        // padding between levels. With 4 bytes per pixel, a 64×64 level 0 of depth 1 takes 16384
        // bytes, and level 1 begins right after it.
        for (uint32_t side = 0; side < sides; ++side) {
            for (uint8_t mip = 0; mip < desc.mips; ++mip) {
                const GLsizei w = GLsizei(mip_extent(desc.width, mip));
                const GLsizei h = GLsizei(mip_extent(desc.height, mip));
                const GLsizei d = GLsizei(mip_extent(desc.depth, mip));
                if (desc.target == GL_TEXTURE_3D) {
                    glTexSubImage3D(desc.target, mip, 0, 0, 0, w, h, d, info->gl_format, info->gl_type, data);
                } else {
                    // For a cube map the side index picks the face, counting on from POSITIVE_X in
                    // GL's face order.
                    const GLenum target = sides == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + side : desc.target;
                    glTexSubImage2D(target, mip, 0, 0, w, h, info->gl_format, info->gl_type, data);
                }
                data += size_t(w) * h * d * info->bytes_per_pixel;
            }
        }
    }
    glBindTexture(desc.target, 0);
    // GL errors are logged, not returned, and the texture name is kept either way.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "texture %u (%s %ux%u): GL error 0x%x\n", idx, info->name, desc.width,
               desc.height, error);
    }
}

// Updates a rectangle of one side and one mip of a 2D or cube texture that the layer owns. `pitch`
// is the source row stride in bytes; UINT16_MAX means rows are packed at width × bytes per pixel.
void GlBackend::update_texture(uint16_t idx, uint8_t side, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                               uint16_t height, const Memory* mem, uint16_t pitch) {
    Texture& texture = _textures[idx];
    const TextureDesc& desc = texture.desc;
    if (!texture.id || !texture.owned) return;
    const FormatInfo* info = format_info(desc.format);
    const uint32_t row = uint32_t(width) * info->bytes_per_pixel;
    const uint32_t stride = pitch == UINT16_MAX ? row : pitch;
    const bool cube = desc.target == GL_TEXTURE_CUBE_MAP;
    // Every bound is checked before GL sees the data. A 16×4 update of 4-byte pixels with pitch
    // 128 needs 128 × 3 + 64 = 448 bytes, because the last row needs only its own width.
    const bool fits = mip < desc.mips && (cube ? side < 6 : side == 0) && width && height &&
                      uint32_t(x) + width <= mip_extent(desc.width, mip) &&
                      uint32_t(y) + height <= mip_extent(desc.height, mip) && stride >= row &&
                      stride % info->bytes_per_pixel == 0 && uint64_t(stride) * (height - 1) + row <= mem->size;
    // 3D textures are refused as well, even when the bounds fit.
    if (!fits || desc.target == GL_TEXTURE_3D) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "texture %u: update of %ux%u at %u,%u (side %u, mip %u) refused\n", idx,
               width, height, x, y, side, mip);
        return;
    }
    glBindTexture(desc.target, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes the row length in pixels, so the pitch must be a whole number of pixels, as the
    // check above requires. It is reset to 0 afterwards so later uploads read packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride / info->bytes_per_pixel));
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + side : desc.target;
    glTexSubImage2D(target, mip, x, y, width, height, info->gl_format, info->gl_type, mem->data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(desc.target, 0);
}

// Points the handle at a GL name made outside the layer. The layer no longer deletes that name,
// update_texture refuses it and gl_object_count leaves it out; a texture the slot owned is deleted
// first.
void GlBackend::override_texture(uint16_t idx, GLuint name, bool external_oes) {
    Texture& texture = _textures[idx];
    if (texture.owned && texture.id) glDeleteTextures(1, &texture.id);
    texture.id = name;
    texture.owned = false;
    // One mip makes bind_textures ask for sampler objects with filters that have no mip part.
    texture.desc.target = external_oes ? k_texture_external_oes : GL_TEXTURE_2D;
    texture.desc.mips = 1;
}

void GlBackend::destroy_texture(uint16_t idx) {
    Texture& texture = _textures[idx];
    if (texture.owned && texture.id) glDeleteTextures(1, &texture.id);
    texture = Texture{};
}

// Colour textures take attachment points in the order given, and a depth-format texture goes to
// the depth attachment. The size comes from the first texture that has a name, and a cube map
// attaches its POSITIVE_X face at mip 0.
void GlBackend::create_frame_buffer(uint16_t idx, const std::vector<uint16_t>& textures, bool destroy_textures) {
    FrameBuffer& fb = _frame_buffers[idx];
    fb = FrameBuffer{};
    fb.textures = textures;
    fb.destroy_textures = destroy_textures;
    glGenFramebuffers(1, &fb.id);
    GLint previous = 0;
    // The binding found on entry is restored at the end, so the caller's frame buffer stays bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.id);
    std::vector<GLenum> colours;
    for (uint16_t handle : textures) {
        const Texture& texture = _textures[handle];
        if (!texture.id) continue;
        if (fb.width == 0) {
            fb.width = texture.desc.width;
            fb.height = texture.desc.height;
        }
        const bool depth = is_depth_format(texture.desc.format);
        const GLenum attachment = depth ? GL_DEPTH_ATTACHMENT : GLenum(GL_COLOR_ATTACHMENT0 + colours.size());
        const GLenum target = texture.desc.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture.id, 0);
        if (!depth) colours.push_back(attachment);
    }
    // A frame buffer with only a depth texture (a shadow map) writes and reads no colour.
    if (colours.empty()) {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else {
        glDrawBuffers(GLsizei(colours.size()), colours.data());
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete frame buffer is logged but kept, and its name is still used.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "frame buffer %u is incomplete (0x%x)\n", idx, status);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

// With destroy_textures set, the texture slots it names are destroyed too; otherwise they outlive
// the frame buffer.
void GlBackend::destroy_frame_buffer(uint16_t idx) {
    FrameBuffer& fb = _frame_buffers[idx];
    if (fb.id) glDeleteFramebuffers(1, &fb.id);
    if (fb.destroy_textures) {
        for (uint16_t texture : fb.textures) destroy_texture(texture);
    }
    fb = FrameBuffer{};
}

// Remakes the slot at mem's size, so `mem` must not be null. The vertex array is unbound first so
// that binding an index buffer here does not change the shared vertex array's element binding.
void GlBackend::create_buffer(bool vertex, bool dynamic, uint16_t idx, const Memory* mem, const VertexLayout* layout,
                              uint16_t flags) {
    Buffer& buffer = vertex ? (dynamic ? _dynamic_vertex_buffers : _vertex_buffers)[idx]
                            : (dynamic ? _dynamic_index_buffers : _index_buffers)[idx];
    buffer = Buffer{};
    if (layout) buffer.layout = *layout;
    // BUFFER_INDEX32 makes an index buffer hold 32-bit indices; without it the indices are 16-bit.
    buffer.index32 = flags & BUFFER_INDEX32;
    buffer.size = mem->size;
    const GLenum target = vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    glBindVertexArray(0);
    glGenBuffers(1, &buffer.id);
    glBindBuffer(target, buffer.id);
    // A dynamic buffer keeps this size, because update_buffer writes only within it.
    glBufferData(target, mem->size, mem->data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

void GlBackend::update_buffer(bool vertex, uint16_t idx, uint32_t start, const Memory* mem) {
    Buffer& buffer = (vertex ? _dynamic_vertex_buffers : _dynamic_index_buffers)[idx];
    // `start` counts vertices (stride bytes) or indices (2 or 4 bytes), not bytes: start 10 in a
    // buffer with a 32-byte stride writes from byte 320.
    const uint64_t unit = vertex ? buffer.layout.stride() : (buffer.index32 ? 4 : 2);
    const uint64_t offset = unit * start;
    // A write past the created size is refused rather than growing the buffer.
    if (!buffer.id || offset + mem->size > buffer.size) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "dynamic buffer %u: %u bytes at %llu overrun its %u bytes\n", idx,
               mem->size, static_cast<unsigned long long>(offset), buffer.size);
        return;
    }
    const GLenum target = vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    glBindVertexArray(0);
    glBindBuffer(target, buffer.id);
    glBufferSubData(target, GLintptr(offset), mem->size, mem->data);
    glBindBuffer(target, 0);
}

void GlBackend::destroy_buffer(bool vertex, bool dynamic, uint16_t idx) {
    Buffer& buffer = vertex ? (dynamic ? _dynamic_vertex_buffers : _vertex_buffers)[idx]
                            : (dynamic ? _dynamic_index_buffers : _index_buffers)[idx];
    if (buffer.id) glDeleteBuffers(1, &buffer.id);
    buffer = Buffer{};
}

// Creating a live handle again never shrinks it: the element count grows to the larger of the old
// and new counts, and the existing values are kept. With 4 floats per element, making it with 2
// and then 4 elements leaves 16 floats, the first 8 unchanged. The name maps to this handle either
// way, and the generation bump makes every program look its handles up again.
void GlBackend::create_uniform(uint16_t idx, const std::string& name, UniformType::Enum type, uint16_t num) {
    Uniform& uniform = _uniforms[idx];
    const size_t per_element = uniform_element_floats(type);
    if (!uniform.live) uniform = Uniform{name, type, 0, {}, true};
    uniform.num = num > uniform.num ? num : uniform.num;
    uniform.values.resize(per_element * uniform.num, 0.0f);
    _uniform_by_name[name] = idx;
    ++_uniform_generation;
}

// The name entry is erased only while it still points at this handle, so destroying an older
// handle whose name another handle now holds leaves the newer one findable.
void GlBackend::destroy_uniform(uint16_t idx) {
    Uniform& uniform = _uniforms[idx];
    if (!uniform.live) return;
    auto found = _uniform_by_name.find(uniform.name);
    if (found != _uniform_by_name.end() && found->second == idx) _uniform_by_name.erase(found);
    ++_uniform_generation;
    uniform = Uniform{};
}

// With skip_shaders set, no GL shader is made and the slot reads 0, so any program using it is
// logged and left unlinked.
void GlBackend::create_shader(uint16_t idx, const ShaderBlob& blob) {
    _shaders[idx] = 0;
    if (_settings.skip_shaders) return;
    // A vertex shader with this output is linked to write it into a feedback buffer.
    _feedback_shaders[idx] = blob.vertex && blob.code.find(k_feedback_varying) != std::string::npos;
    GLuint shader = glCreateShader(blob.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* source = blob.code.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // A failed compile is logged and leaves the slot at 0.
    if (!compiled) {
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "%s shader %u does not compile: %s\n", blob.vertex ? "vertex" : "fragment",
               idx, info_log(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
        glDeleteShader(shader);
        shader = 0;
    }
    _shaders[idx] = shader;
}

void GlBackend::destroy_shader(uint16_t idx) {
    if (_shaders[idx]) glDeleteShader(_shaders[idx]);
    _shaders[idx] = 0;
}

// Links two shaders that were made, then records each attribute the layer knows by name and each
// active uniform with a location. Each uniform is stored with its predefined role, its idle unit
// if it is a sampler, and whether it compares.
void GlBackend::create_program(uint16_t idx, uint16_t vertex, uint16_t fragment) {
    Program& program = _programs[idx];
    program = Program{};
    if (!_shaders[vertex] || !_shaders[fragment]) {
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "program %u is not linked: a shader was not made\n", idx);
        return;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, _shaders[vertex]);
    glAttachShader(id, _shaders[fragment]);
    // The captured output must be named before linking, because GL applies it at the next link.
    if (_feedback_shaders[vertex]) {
        const char* varyings[] = {k_feedback_varying};
        glTransformFeedbackVaryings(id, 1, varyings, GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(id);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        AE_LOG(LEVEL_ERROR, MODULE_SHADER, "program %u does not link: %s\n", idx,
               info_log(id, glGetProgramiv, glGetProgramInfoLog).c_str());
        // A failed link deletes the program and leaves the slot's id at 0, and run_draws skips
        // draws with that id.
        glDeleteProgram(id);
        return;
    }
    program.id = id;
    // Attributes are found by name, so shaders need not agree on locations.
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_ATTRIBUTES, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        const Attrib::Enum attrib = attrib_from_name(name);
        const GLint location = glGetAttribLocation(id, name);
        // Attributes whose names the layer does not know are ignored, so bind_streams never binds
        // them.
        if (attrib != Attrib::Count && location >= 0) program.attribs.push_back({location, attrib});
    }
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    GLint next_idle_unit = k_max_texture_stages;
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        const GLint location = glGetUniformLocation(id, name);
        // GL reports array uniforms as name[0]; the index is dropped so that u_model[0] matches
        // its predefined name and the uniform handle of that name.
        std::string base(name);
        const size_t bracket = base.find('[');
        if (bracket != std::string::npos) base.resize(bracket);
        // Uniforms without a location, such as members of a uniform block, are skipped.
        if (location < 0) continue;
        Predefined predefined = Predefined::None;
        for (uint8_t p = 1; p < sizeof(k_predefined_names) / sizeof(k_predefined_names[0]); ++p) {
            if (base == k_predefined_names[p]) predefined = Predefined(p);
        }
        GLint idle_unit = -1;
        // Past the context's units the last one is shared; only then can types meet again.
        if (is_sampler(type)) idle_unit = std::min(next_idle_unit++, _texture_units - 1);
        if (type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_CUBE_SHADOW || type == GL_SAMPLER_2D_ARRAY_SHADOW) {
            program.shadow_samplers.push_back(uint16_t(program.uniforms.size()));
        }
        program.uniforms.push_back({location, type, size, base, predefined, idle_unit});
    }
    if (_feedback_shaders[vertex]) {
        GLsizei size = 0;
        GLenum type = 0;
        glGetTransformFeedbackVarying(id, 0, sizeof(name), nullptr, &size, &type, name);
        // The stride is the element count × bytes per element: a captured vec4 gives 16 bytes per
        // vertex, and an array of 2 vec3 gives 24.
        program.feedback_stride = uint32_t(size) * varying_bytes(type);
    }
}

void GlBackend::destroy_program(uint16_t idx) {
    if (_programs[idx].id) glDeleteProgram(_programs[idx].id);
    _programs[idx] = Program{};
}

GLuint GlBackend::sampler_object(uint32_t flags, bool mips) {
    // Mip presence is part of the key because it changes the min filter; bit 0 holds it and the
    // flags sit above.
    const uint64_t key = uint64_t(flags) << 1 | (mips ? 1 : 0);
    auto found = _samplers.find(key);
    if (found != _samplers.end()) return found->second;
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    apply_sampler_flags(flags, mips, [&](GLenum name, GLint value) { glSamplerParameteri(sampler, name, value); });
    _samplers.emplace(key, sampler);
    return sampler;
}

}  // namespace gfx::detail

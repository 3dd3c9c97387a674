/*
 * Masks the eye opening for the lens layer. build_eye_mesh uploads the landmark store's
 * get_eyebrow_mesh output into buffers this layer owns, and draw_in_mode stores the mode that
 * set_uniforms and apply_blend read before it draws. In the clearing mode the blend factors write
 * zero to every channel the mesh covers. In the compose mode the pixels already in the framebuffer
 * are kept in proportion to their alpha, and the layer's colour fills the rest.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeonly_makeup.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

const char* const kEyeonlyFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform int u_draw_mode;
varying vec2 uv;
varying vec2 background_texcoord;
void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    float m = texture2D(material_texture, uv).r;
    gl_FragColor = u_draw_mode == 0 ? vec4(bg.rgb, 1.0 - m) : vec4(bg.rgb, 1.0);
}
)";

}  // namespace

EyeonlyMakeUp::~EyeonlyMakeUp() {
    // Each buffer is deleted only if build_eye_mesh generated it.
    if (_own_texcoord_buffer) glDeleteBuffers(1, &_own_texcoord_buffer);
    if (_own_index_buffer) glDeleteBuffers(1, &_own_index_buffer);
}

void EyeonlyMakeUp::init_program() {
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kEyeonlyFragment);
}

void EyeonlyMakeUp::draw_in_mode(int mode) {
    // Stored before drawing because set_uniforms and apply_blend read it during draw.
    _draw_mode = mode;
    Context::get_instance()->set_active_shader_program(_program);
    draw();
}

void EyeonlyMakeUp::build_eye_mesh() {
    std::vector<int> indices;
    std::vector<float> texcoords;
    LandMark::get_instance()->get_eyebrow_mesh(indices, texcoords);
    // The indices are widened to 32 bits to match the element buffer's index size.
    const std::vector<uint32_t> wide(indices.begin(), indices.end());
    // Generated once and refilled on later calls.
    if (!_own_index_buffer) glGenBuffers(1, &_own_index_buffer);
    if (!_own_texcoord_buffer) glGenBuffers(1, &_own_texcoord_buffer);
    if (_own_index_buffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _own_index_buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, wide.size() * sizeof(uint32_t), wide.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (_own_texcoord_buffer) {
        const GLsizeiptr size = texcoords.size() * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, _own_texcoord_buffer);
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, size, texcoords.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // The count is the number of index entries, for example 30 for 10 triangles.
    set_index_buffer(_own_index_buffer, static_cast<int>(wide.size()));
    set_texcoord_buffer(_own_texcoord_buffer);
}

bool EyeonlyMakeUp::bind_textures() {
    // The eye mask (or its animation frames) is required; its content does not change the result.
    return _bind_background() && bind_layer_texture();
}

bool EyeonlyMakeUp::set_uniforms() {
    _program->set_uniform_value("u_draw_mode", _draw_mode);
    return true;
}

bool EyeonlyMakeUp::apply_blend() {
    if (_draw_mode == kComposeLens) {
        // Result = source × (1 − destination alpha) + destination × destination alpha: a pixel
        // left at alpha 1 keeps its colour, and one at alpha 0 takes the layer's colour.
        _blend(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    } else {
        // With both factors zero every channel becomes zero, whatever the shader wrote.
        _blend(GL_ZERO, GL_ZERO);
    }
    return true;
}

}  // namespace ae

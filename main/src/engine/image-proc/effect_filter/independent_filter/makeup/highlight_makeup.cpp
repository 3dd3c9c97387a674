/*
 * Blends up to two textures over the camera frame, each with its own mode, and mixes the result in
 * by opacity inside the shader. set_int_property stores the two modes and bind_textures binds the
 * second texture on unit 2 only when one is set. Without it, set_uniforms sends mode 0, which the
 * shader skips.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/highlight_makeup.h"

#include <GLES2/gl2.h>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

// Mode 1 is multiply, 2 is screen with the texture premultiplied, 3 is lighten and 4 is soft
// light; any other value leaves the colour unchanged. The output alpha is always 1, so the opacity
// mix here sets the strength: opacity 0.3 keeps 70% of the frame.
const char* const kHighlightFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D material_texture2;
uniform float u_makeup_opacity;
uniform int u_blend_mode1;
uniform int u_blend_mode2;
varying vec2 uv;
varying vec2 background_texcoord;
vec3 blend(int mode, vec3 b, vec4 s) {
    if (mode == 1) return blend_multiply(b, s);
    if (mode == 2) return mix(b, 1.0 - (1.0 - b) * (1.0 - s.rgb * s.a), s.a);
    if (mode == 3) return blend_lighten(b, s);
    if (mode == 4) return blend_soft_light(b, s);
    return b;
}
void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    vec3 c = bg.rgb;
    if (u_blend_mode1 != 0) c = blend(u_blend_mode1, c, texture2D(material_texture, uv));
    if (u_blend_mode2 != 0) c = blend(u_blend_mode2, c, texture2D(material_texture2, uv));
    gl_FragColor = vec4(mix(bg.rgb, c, u_makeup_opacity), 1.0);
}
)";

}  // namespace

// Releases the second texture, which the layer owns.
HighLightMakeUp::~HighLightMakeUp() { _release_texture(_second); }

void HighLightMakeUp::init_program() {
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kHighlightFragment);
}

void HighLightMakeUp::set_int_property(const std::string& key, int value) {
    // Keys are matched exactly; the two checks are independent, and any other key changes nothing.
    if (key == "highlight/first_blend_mode") _first_blend_mode = value;
    if (key == "highlight/second_blend_mode") _second_blend_mode = value;
}

bool HighLightMakeUp::bind_textures() {
    if (!_bind_background() || !bind_layer_texture()) return false;
    if (_second) _bind_texture(_second, 2, "material_texture2");
    return true;
}

bool HighLightMakeUp::set_uniforms() {
    _program->set_uniform_value("u_makeup_opacity", _opacity);
    _program->set_uniform_value("u_blend_mode1", _first_blend_mode);
    // A second mode with no second texture would blend whatever unit 2 holds: it adds nothing.
    _program->set_uniform_value("u_blend_mode2", _second ? _second_blend_mode : 0);
    return true;
}

bool HighLightMakeUp::apply_blend() {
    // With the shader's alpha fixed at 1, this writes the shader's colour as it is.
    _blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

}  // namespace ae

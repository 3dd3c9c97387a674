/*
 * Draws coloured lenses. A per-vertex side flag (1 left, 2 right) lets the shader hide the lens on
 * an eye that update_eye_open measured as closed. The layer owns an EyeonlyMakeUp sub-layer and
 * forwards its program, vertex buffer and background to it; a new texcoord buffer also rebuilds
 * the side flags and the sub-layer's eye mesh. clear_eye_region runs the sub-layer in its clearing
 * mode. draw_with_eye_mask draws the lens, then runs the sub-layer in its composing mode. The
 * blend src*(1-dst.a) + dst*dst.a means the lens shows only where destination alpha is low.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

// Lids of each eye and the two ends of the nose bridge among the dense face points.
constexpr int kLeftUpperLid = 15;
constexpr int kLeftLowerLid = 19;
constexpr int kRightUpperLid = 32;
constexpr int kRightLowerLid = 36;
constexpr int kBridgeTop = 109;
constexpr int kBridgeBottom = 110;

// Positions in 0..1 become clip space and double as background texture coordinates; the lens
// texture's v is flipped.
const char* const kEyeballVertex = R"(
attribute vec2 position;
attribute vec2 texcoord;
attribute float left_right_flag;
varying vec2 background_texcoord;
varying vec2 eyeball_uv;
varying float left_right;
void main() {
    gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0);
    background_texcoord = position;
    eyeball_uv = vec2(texcoord.x, 1.0 - texcoord.y);
    left_right = left_right_flag;
}
)";

// Mix mode 0 averages luminance over a 3x3 grid of probes, and above 0.60 it cuts opacity to a
// fifth. A closed eye (open coefficient below 0.2 on its side) gets opacity 0. Mode 1 outputs the
// raw lens texture, with alpha 0 on a closed eye. Any other mode outputs the background.
const char* const kEyeballFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D reflective_texture;
uniform float u_makeup_opacity;
uniform int u_blend_mode;
uniform int u_reflective_blend_mode;
uniform float u_reflect_coef;
uniform int u_is_mix_bg_color;
uniform float left_eye_open_coef;
uniform float right_eye_open_coef;
varying vec2 background_texcoord;
varying vec2 eyeball_uv;
varying float left_right;
vec3 screen(vec3 b, vec3 s) { return 1.0 - (1.0 - b) * (1.0 - s); }
vec3 blend(int mode, vec3 b, vec4 s) {
    if (mode == 0) return mix(b, s.rgb, s.a);
    if (mode == 1) return blend_multiply(b, s);
    if (mode == 2) return screen(b, s.rgb);
    if (mode == 3) return blend_lighten(b, s);
    if (mode == 4) return blend_soft_light(b, s);
    if (mode == 5) {
        vec3 low = 2.0 * s.rgb * b;
        vec3 high = 1.0 - 2.0 * (1.0 - s.rgb) * (1.0 - b);
        return mix(low, high, step(0.5, s.rgb)) * s.a + b * (1.0 - s.a);
    }
    return b;
}
void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    vec4 c = texture2D(material_texture, eyeball_uv);
    bool closed = (left_right < 1.1 && left_eye_open_coef < 0.2) || (left_right > 1.9 && right_eye_open_coef < 0.2);
    if (u_is_mix_bg_color == 0) {
        float g = 0.0;
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                vec3 probe = texture2D(camera_background,
                                       background_texcoord + vec2(float(i) * 2.0 / 720.0, float(j) * 2.0 / 1280.0)).rgb;
                g += dot(probe, vec3(0.299, 0.587, 0.114));
            }
        }
        g /= 9.0;
        float o = closed ? 0.0 : u_makeup_opacity;
        if (g > 0.60) o *= 0.2;
        vec3 d = blend(u_blend_mode, bg.rgb, c);
        if (u_reflect_coef > 0.01) {
            vec4 r = texture2D(reflective_texture, eyeball_uv);
            d = mix(d, screen(d, r.rgb), u_reflect_coef * r.a);
        }
        gl_FragColor = vec4(mix(bg.rgb, d, o), c.a);
    } else if (u_is_mix_bg_color == 1) {
        gl_FragColor = closed ? vec4(c.rgb, 0.0) : c;
    } else {
        gl_FragColor = bg;
    }
}
)";

}  // namespace

// The sub-layer exists from construction, so every forwarding method can call it without a null
// check.
EyeBallMakeUp::EyeBallMakeUp() : _eye_only(std::make_unique<EyeonlyMakeUp>()) {}

EyeBallMakeUp::~EyeBallMakeUp() {
    _release_texture(_reflection);
    _eye_only.reset();
    // The side flag buffer is deleted only if it was ever generated.
    if (_side_flag_buffer) glDeleteBuffers(1, &_side_flag_buffer);
}

void EyeBallMakeUp::init_program() {
    if (_build_program(kEyeballVertex, std::string(makeup_shaders::kCommonBlends) + kEyeballFragment)) {
        // The attribute location is read only after a successful build; bind_buffers skips the
        // attribute while the location is negative.
        _extra_location = _program->get_attrib_location("left_right_flag");
    }
    // The sub-layer builds its own program whether or not this layer's build succeeded.
    _eye_only->init_program();
}

void EyeBallMakeUp::set_vertex_buffer(unsigned buffer) {
    BaseMakeUp::set_vertex_buffer(buffer);
    _eye_only->set_vertex_buffer(buffer);
}

void EyeBallMakeUp::set_background_texture(TextureObject* texture) {
    BaseMakeUp::set_background_texture(texture);
    _eye_only->set_background_texture(texture);
}

void EyeBallMakeUp::set_texcoord_buffer(unsigned buffer) {
    BaseMakeUp::set_texcoord_buffer(buffer);
    // Side flags and the eye mesh are rebuilt every time the texcoord buffer changes, keeping them
    // in step with the mesh.
    _build_side_flags();
    _eye_only->build_eye_mesh();
}

void EyeBallMakeUp::set_int_property(const std::string& key, int value) {
    // Each key is matched in full; unknown keys match nothing.
    if (key == "eyeball/blend_mode") _blend_mode = value;
    if (key == "eyeball/reflective_blend_mode") _reflective_blend_mode = value;
    if (key == "eyeball/is_mix_bg_color") _mix_background = value;
}

void EyeBallMakeUp::set_float_property(const std::string& key, float value) {
    if (key == "eyeball/reflect_coef") _reflect_coef = value;
    if (key == "eyeball/opacity_scale") _opacity_scale = value;
}

void EyeBallMakeUp::update_eye_open(const std::vector<float>& points) {
    // Every index up to the bridge bottom (110) must exist, so at least 222 floats are needed.
    if (points.size() < 2 * static_cast<size_t>(kBridgeBottom + 1)) return;
    auto distance = [&](int a, int b) {
        return std::hypot(points[2 * a] - points[2 * b], points[2 * a + 1] - points[2 * b + 1]);
    };
    const float bridge = distance(kBridgeTop, kBridgeBottom);
    // Points that collapse onto one another measure nothing: the eyes keep their last state.
    if (!(bridge > 0.0f)) return;
    // For example, a lid gap of 6 over a bridge of 30 gives 0.2, which is not below 0.2, so the
    // eye counts as open. Ratios above 1 are clamped to 1.
    _left_eye_open = std::min(std::fabs(distance(kLeftUpperLid, kLeftLowerLid) / bridge), 1.0f);
    _right_eye_open = std::min(std::fabs(distance(kRightUpperLid, kRightLowerLid) / bridge), 1.0f);
}

void EyeBallMakeUp::clear_eye_region() { _eye_only->draw_in_mode(EyeonlyMakeUp::kClearOpening); }

void EyeBallMakeUp::draw_with_eye_mask() {
    // This layer's program is made active before drawing, since the sub-layer uses a program of
    // its own.
    Context::get_instance()->set_active_shader_program(_program);
    draw();
    _eye_only->draw_in_mode(EyeonlyMakeUp::kComposeLens);
}

bool EyeBallMakeUp::bind_textures() {
    // Without a lens texture the shader would sample whatever unit 1 holds: no lens is drawn.
    if (!_bind_background() || !bind_layer_texture()) return false;
    // The reflection is optional; without it, set_uniforms sends a coefficient of 0.
    if (_reflection) _bind_texture(_reflection, 2, "reflective_texture");
    return true;
}

bool EyeBallMakeUp::bind_buffers() {
    // glVertexAttribPointer records the buffer bound at the time of the call, so binding the base
    // buffers afterwards leaves this attribute reading the side flags.
    if (_extra_location >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, _side_flag_buffer);
        glEnableVertexAttribArray(_extra_location);
        glVertexAttribPointer(_extra_location, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    return BaseMakeUp::bind_buffers();
}

bool EyeBallMakeUp::set_uniforms() {
    // For example, a layer opacity of 0.8 with an opacity scale of 0.5 gives the shader 0.4.
    _program->set_uniform_value("u_makeup_opacity", _opacity * _opacity_scale);
    _program->set_uniform_value("u_blend_mode", _blend_mode);
    _program->set_uniform_value("u_reflective_blend_mode", _reflective_blend_mode);
    // Without a reflection texture there is nothing to reflect.
    _program->set_uniform_value("u_reflect_coef", _reflection ? _reflect_coef : 0.0f);
    _program->set_uniform_value("u_is_mix_bg_color", _mix_background);
    _program->set_uniform_value("left_eye_open_coef", _left_eye_open);
    _program->set_uniform_value("right_eye_open_coef", _right_eye_open);
    return true;
}

bool EyeBallMakeUp::apply_blend() {
    // Source is weighted by 1 - destination alpha and destination by its own alpha, so the lens
    // only lands where the destination is transparent.
    _blend(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    return true;
}

void EyeBallMakeUp::_build_side_flags() {
    // The store keeps each point's side (1 left, 2 right, 0 neither) as the bits of a float.
    std::vector<uint32_t> bits;
    LandMark::get_instance()->get_eyeball_mesh_indices(bits);
    std::vector<float> flags(bits.size());
    // memcpy keeps each stored bit pattern rather than converting values; an empty list skips the
    // copy.
    if (!bits.empty()) std::memcpy(flags.data(), bits.data(), bits.size() * sizeof(float));
    // The buffer is generated once and reused by later rebuilds; if generation fails, nothing is
    // uploaded.
    if (!_side_flag_buffer) glGenBuffers(1, &_side_flag_buffer);
    if (!_side_flag_buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, _side_flag_buffer);
    // The whole flag list is re-uploaded; an empty list uploads zero bytes.
    glBufferData(GL_ARRAY_BUFFER, flags.size() * sizeof(float), flags.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace ae

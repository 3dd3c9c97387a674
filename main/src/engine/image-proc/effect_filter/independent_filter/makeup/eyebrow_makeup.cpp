/*
 * Draws the eyebrow layer over the camera frame: the fragment shader multiplies the frame by the
 * layer's texture and, when shrink mode is on and a mask is set, samples the frame through a
 * displaced copy of the face points. update_thin_positions builds that copy and uploads it as the
 * thin_position attribute, so init_program must run first to create the buffer and look up the
 * attribute. bind_textures, set_uniforms and apply_blend are the base layer's per-draw hooks.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyebrow_makeup.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

// Share of each pair's gap moved in one pass: with weights 1 and 1, x values 0.50 and 0.40 give d
// = 0.0175, so they become 0.4825 and 0.4175.
constexpr float kThinStep = 0.175f;

// Pairs of brow outline points pulled towards each other, with the share each one moves.
struct ThinPair {
    int a;
    int b;
    float weight_a;
    float weight_b;
};
constexpr ThinPair kThinPairs[5][2] = {
    {{85, 26, 1.0f, 1.0f}, {86, 39, 1.0f, 1.0f}},
    {{25, 27, 0.55f, 1.25f}, {40, 46, 0.55f, 1.25f}},
    {{24, 28, 0.4f, 1.6f}, {41, 45, 0.4f, 1.6f}},
    {{23, 29, 0.45f, 1.55f}, {42, 44, 0.45f, 1.55f}},
    {{84, 22, 0.95f, 1.05f}, {87, 43, 0.95f, 1.05f}},
};

const char* const kEyebrowVertex = R"(
attribute vec2 position;
attribute vec2 texcoord;
attribute vec2 thin_position;
varying vec2 background_texcoord;
varying vec2 thin_background_texcoord;
varying vec2 material_uv;
void main() {
    gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0);
    background_texcoord = position;
    thin_background_texcoord = thin_position;
    material_uv = vec2(texcoord.x, 1.0 - texcoord.y);
}
)";

// The sample point is moved by the difference between the drawn and the thin position, scaled by
// the mask's red channel k. With shrink and blend both on, the output alpha is k, so the mask
// rather than the material sets coverage.
const char* const kEyebrowFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D mask_texture;
uniform float u_makeup_opacity;
uniform int u_first_blend_mode;
uniform int u_first_shrink_mode;
varying vec2 background_texcoord;
varying vec2 thin_background_texcoord;
varying vec2 material_uv;
void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    float k = texture2D(mask_texture, material_uv).r;
    if (u_first_shrink_mode == 1) {
        bg = texture2D(camera_background, background_texcoord + (background_texcoord - thin_background_texcoord) * k);
    }
    vec4 c = bg;
    if (u_first_blend_mode == 1) {
        vec4 s = texture2D(material_texture, material_uv);
        vec3 tinted = bg.rgb * s.rgb;
        float a = s.a * u_makeup_opacity;
        c = vec4(tinted, a);
        if (u_first_shrink_mode == 1) c = vec4(mix(bg.rgb, tinted, a), k);
    }
    gl_FragColor = c;
}
)";

}  // namespace

EyebrowMakeUp::EyebrowMakeUp() : _int_uniforms{{"first_blend_mode", 1}, {"first_shrink_mode", 0}} {}

// The buffer is deleted only if init_program created one.
EyebrowMakeUp::~EyebrowMakeUp() {
    _release_texture(_mask);
    if (_thin_buffer != k_no_buffer && _thin_buffer != 0) glDeleteBuffers(1, &_thin_buffer);
}

void EyebrowMakeUp::init_program() {
    // On a failed build no buffer is made, so update_thin_positions still keeps the copy but
    // uploads nothing.
    if (!_build_program(kEyebrowVertex, std::string(makeup_shaders::kCommonBlends) + kEyebrowFragment)) return;
    glGenBuffers(1, &_thin_buffer);
    _extra_location = _program->get_attrib_location("thin_position");
}

void EyebrowMakeUp::update_thin_positions(const std::vector<float>& points) {
    _thin_positions = points;
    std::vector<float>& p = _thin_positions;
    for (const auto& step : kThinPairs) {
        for (const ThinPair& pair : step) {
            // A pair is skipped when the list lacks either point: the pair (87, 43) needs at least
            // 176 floats, two per point.
            if (p.size() < 2 * static_cast<size_t>(std::max(pair.a, pair.b) + 1)) continue;
            for (int axis = 0; axis < 2; ++axis) {
                // Each axis is moved on its own, so both points shift along the line between them.
                const float d = kThinStep * (p[2 * pair.a + axis] - p[2 * pair.b + axis]);
                p[2 * pair.a + axis] -= pair.weight_a * d;
                p[2 * pair.b + axis] += pair.weight_b * d;
            }
        }
    }
    if (_thin_buffer == k_no_buffer || _thin_buffer == 0 || _extra_location < 0) return;
    const GLsizeiptr size = p.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, _thin_buffer);
    // Allocating with no data and then filling replaces the whole store on each call, whatever the
    // new size.
    glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, p.data());
    glEnableVertexAttribArray(_extra_location);
    // Two floats per vertex with no stride, matching the x, y layout of the points; the attribute
    // keeps this buffer after the unbind below.
    glVertexAttribPointer(_extra_location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool EyebrowMakeUp::bind_textures() {
    if (!_bind_background() || !bind_layer_texture()) return false;
    // The mask is optional; without it set_uniforms turns shrinking off.
    if (_mask) _bind_texture(_mask, 2, "mask_texture");
    return true;
}

bool EyebrowMakeUp::set_uniforms() {
    _program->set_uniform_value("u_makeup_opacity", _opacity);
    for (const auto& [name, value] : _int_uniforms) {
        // Thinning is weighted by the mask; without one it would read whatever unit 2 holds.
        const bool unbacked_shrink = name == "first_shrink_mode" && !_mask;
        _program->set_uniform_value("u_" + name, unbacked_shrink ? 0 : value);
    }
    return true;
}

bool EyebrowMakeUp::apply_blend() {
    // Plain alpha blending, so the shader's alpha decides coverage: material alpha times opacity,
    // or the mask when shrinking.
    _blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

}  // namespace ae

/*
 * Draws eye shadow or eyeliner as up to three stacked textures. Slot 0 is the layer's material,
 * and slots 1 and 2 are extra textures bound to units 2 and 3. set_uniforms sends each slot's
 * blend mode, but forces mode 0 (skip) for an extra slot with no texture. The shader combines the
 * slot alphas into one coverage value and premultiplies the colour by it. extend_eye_region is
 * separate from drawing: it moves the caller's dense face points in place before the mesh is
 * built.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"

#include <GLES2/gl2.h>

#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

constexpr int kEyeOutlineFirst = 247;
constexpr int kEyeOutlineCount = 32;
// The vector from the lower to the upper of these two points, scaled by kLidStep, is the direction
// every outline point moves along.
constexpr int kUpperLidPoint = 108;
constexpr int kLowerLidPoint = 110;
constexpr double kLidStep = 0.2;
// How far each point of a run of eight moves: most at the middle of the lid, not at its corners.
constexpr double kOutlineWeights[8] = {0.0, 0.3, 0.6, 0.75, 0.8, 0.75, 0.6, 0.3};

// Blend modes 1 to 5 pick the formula, and mode 0 skips a slot entirely. Final alpha is
// 1-(1-a1)(1-a2)(1-a3) times opacity: slot alphas of 0.5, 0.5 and 0 give 0.75 before opacity.
const char* const kEyeFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D material_texture2;
uniform sampler2D material_texture3;
uniform float u_makeup_opacity;
uniform int u_blend_mode1;
uniform int u_blend_mode2;
uniform int u_blend_mode3;
varying vec2 uv;
varying vec2 background_texcoord;
vec4 blend(int mode, vec4 b, vec4 s) {
    if (mode == 1) return vec4(blend_multiply(b.rgb, s), b.a);
    if (mode == 2) return vec4(mix(b.rgb, 1.0 - (1.0 - b.rgb) * (1.0 - clamp(s.rgb / s.a, 0.0, 1.0)), s.a), b.a);
    if (mode == 3) return vec4(blend_lighten(b.rgb, s), b.a);
    if (mode == 4) return vec4(blend_soft_light(b.rgb, s), b.a);
    if (mode == 5) return mix(b, s, s.a);
    return b;
}
void main() {
    vec4 c = texture2D(camera_background, background_texcoord);
    float a1 = 0.0;
    float a2 = 0.0;
    float a3 = 0.0;
    if (u_blend_mode1 != 0) {
        vec4 m = texture2D(material_texture, uv);
        c = blend(u_blend_mode1, c, m);
        a1 = m.a;
    }
    if (u_blend_mode2 != 0) {
        vec4 m = texture2D(material_texture2, uv);
        c = blend(u_blend_mode2, c, m);
        a2 = m.a;
    }
    if (u_blend_mode3 != 0) {
        vec4 m = texture2D(material_texture3, uv);
        c = blend(u_blend_mode3, c, m);
        a3 = m.a;
    }
    float f = (a1 + a2 + a3 - a1 * a2 - a1 * a3 - a2 * a3 + a1 * a2 * a3) * u_makeup_opacity;
    c *= f;
    gl_FragColor = vec4(c.rgb, f);
}
)";

}  // namespace

// Only the extra slots are released here; the slot 0 texture is held in _material.
EyeMakeUp::~EyeMakeUp() {
    for (TextureObject*& texture : _extra) _release_texture(texture);
}

void EyeMakeUp::init_program() {
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kEyeFragment);
}

void EyeMakeUp::set_texture_at(TextureObject* texture, int slot) {
    // Slot numbers outside 0 to 2 match neither branch and change nothing.
    if (slot == 0) _material = texture;
    if (slot > 0 && slot < kSlotCount) _extra[slot - 1] = texture;
}

TextureObject* EyeMakeUp::get_texture_at(int slot) const {
    if (slot == 0) return _material;
    // Out-of-range slots read as null, which a texture loader receives as "no previous texture".
    return slot > 0 && slot < kSlotCount ? _extra[slot - 1] : nullptr;
}

void EyeMakeUp::set_blend_mode_at(int slot, int mode) {
    if (slot >= 0 && slot < kSlotCount) _blend_modes[slot] = mode;
}

bool EyeMakeUp::extend_eye_region(std::vector<float>& points) const {
    // The small margin above 1 means a coefficient of exactly 1.0, the registered default, never
    // moves points.
    if (static_cast<double>(_extend_coef) < 1.00001) return false;
    // Every outline point must exist: 2 * (247 + 32) = 558 floats at least.
    if (points.size() < 2 * static_cast<size_t>(kEyeOutlineFirst + kEyeOutlineCount)) return false;
    // For example, with the upper point 10 units above the lower one, dy is 2 and each full unit
    // of shift moves a point by 2.
    const double dx = (static_cast<double>(points[2 * kUpperLidPoint]) - points[2 * kLowerLidPoint]) * kLidStep;
    const double dy = (static_cast<double>(points[2 * kUpperLidPoint + 1]) - points[2 * kLowerLidPoint + 1]) * kLidStep;
    for (int i = 0; i < kEyeOutlineCount; ++i) {
        // Per eye, points 1 to 7 of its outline form the upper run, 9 to 15 the lower one.
        const int in_eye = i % 16;
        // Indices 0 and 8 of each eye are the corners and stay put; the upper run moves along the
        // lid direction and the lower run against it.
        const double side = in_eye >= 1 && in_eye <= 7 ? 1.0 : (in_eye >= 9 ? -1.0 : 0.0);
        // With a coefficient of 1.5, point i = 4 shifts by 1 * 0.5 * 0.8 = 0.4 steps, and point i
        // = 12 shifts by -0.4.
        const double shift = side * (_extend_coef - 1.0) * kOutlineWeights[i % 8];
        float* point = &points[2 * (kEyeOutlineFirst + i)];
        point[0] = static_cast<float>(point[0] + shift * dx);
        point[1] = static_cast<float>(point[1] + shift * dy);
    }
    return true;
}

bool EyeMakeUp::bind_textures() {
    // The draw fails if the layer's own texture doesn't bind, even when extra slots hold textures.
    if (!_bind_background() || !bind_layer_texture()) return false;
    for (int i = 0; i < kSlotCount - 1; ++i) {
        // Extra slot i uses unit 2 + i and the sampler material_texture2 or material_texture3,
        // matching the shader's names.
        if (_extra[i]) _bind_texture(_extra[i], 2 + i, ("material_texture" + std::to_string(2 + i)).c_str());
    }
    return true;
}

bool EyeMakeUp::set_uniforms() {
    _program->set_uniform_value("u_makeup_opacity", _opacity);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A slot without its texture would blend whatever its unit holds: it adds nothing.
        const bool backed = slot == 0 || _extra[slot - 1];
        // Slot s feeds u_blend_mode(s+1); slot 0 always sends its stored mode.
        _program->set_uniform_value("u_blend_mode" + std::to_string(slot + 1), backed ? _blend_modes[slot] : 0);
    }
    return true;
}

bool EyeMakeUp::apply_blend() {
    // Colour uses premultiplied "over"; alpha is blended separately with SRC_ALPHA / DST_ALPHA.
    _blend_separate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_DST_ALPHA);
    return true;
}

}  // namespace ae

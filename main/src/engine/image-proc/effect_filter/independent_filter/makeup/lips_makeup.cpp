/*
 * Paints lipstick over the camera frame in one pass. The shader takes the lip coverage a from the
 * mask and picks the lip colour from a lookup table on the frame colour (mode 1) or from a tint
 * image (mode 2). It can then lay a second image over that colour, applies a finish, and mixes the
 * result in by opacity. The C++ side keeps named int and float settings in maps sent at every draw
 * with the "u_" prefix, binds the required mask and the optional second image, and the shader
 * writes a as output alpha for the separate blend.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"

#include <GLES2/gl2.h>

#include <string>

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

const char* const kUniformPrefix = "u_";
// Named once because set_uniforms checks this key against whether a second image is set.
const char* const kSecondBlendMode = "second_texture_blend_mode";

// lut() splits blue into 16 slices laid out four per row: blue 0.5 gives b = 7.5, so slices 7 (row
// 1, column 3) and 8 (row 2, column 0) are mixed half and half, with red and green placing the
// sample inside each slice. With correction on, the lookup result takes the hue of the correction
// colour, whose rgb is divided by 256, and strength becomes that colour's w. Render mode 3,
// hydrate plus shimmer, runs only when the second blend mode is above 0; shimmer brightens most
// near uv.x 0.5.
const char* const kLipsFragment = R"(
uniform sampler2D camera_background;
uniform sampler2D material_texture;
uniform sampler2D mask_image_texture;
uniform sampler2D second_texture;
uniform float u_makeup_opacity;
uniform float u_open_mouth;
uniform float u_matt_smooth_intensity;
uniform int u_texture_blend_mode;
uniform int u_second_texture_blend_mode;
uniform int u_lipstick_render_mode;
uniform int u_lut_correction_enabled;
uniform vec4 u_lut_correction_color;
varying vec2 uv;
varying vec2 background_texcoord;

vec2 lut_position(float slice, vec3 c) {
    float row = clamp(floor(slice * 0.25), 0.0, 4.0);
    float column = clamp(slice - 4.0 * row, 0.0, 4.0);
    return vec2(0.25 * column + 0.0078125 + 0.234375 * c.r, 1.0 - (0.25 * row + 0.0078125 + 0.234375 * c.g));
}
vec4 lut(vec3 c) {
    float b = c.b * 15.0;
    return mix(texture2D(material_texture, lut_position(floor(b), c)),
               texture2D(material_texture, lut_position(ceil(b), c)), fract(b));
}
vec3 screen(vec3 x, vec3 y) { return 1.0 - (1.0 - x) * (1.0 - y); }
float dodge1(float x, float y) { return (y > 0.999 && y < 1.001) ? y : min(x / (1.0 - y), 1.0); }
vec3 dodge(vec3 x, vec3 y) { return vec3(dodge1(x.r, y.r), dodge1(x.g, y.g), dodge1(x.b, y.b)); }
float overlay1(float x, float y) { return x < 0.5 ? 2.0 * x * y : 1.0 - 2.0 * (1.0 - x) * (1.0 - y); }
vec3 overlay(vec3 x, float y) { return vec3(overlay1(x.r, y), overlay1(x.g, y), overlay1(x.b, y)); }
float grey(vec3 c) { return 0.1 * c.r + 0.6 * c.g + 0.3 * c.b; }
float level(float g) { return g > 0.65 ? 0.70 + 0.2 / 0.35 * (1.0 - g) : 0.90; }
float weight(float g) {
    if (g > 0.6) return 0.8 + (1.0 - 0.8) / (1.0 - 0.6) * (g - 0.6);
    if (g > 0.35) return 0.35 + (0.8 - 0.35) / (0.6 - 0.35) * (g - 0.35);
    float r = g / 0.35;
    return r * r * r * 0.35;
}
vec3 rgb_to_hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = c.g >= c.b ? vec4(c.g, c.b, K.x, K.y) : vec4(c.b, c.g, K.w, K.z);
    vec4 q = c.r >= p.x ? vec4(c.r, p.y, p.z, p.x) : vec4(p.x, p.y, p.w, c.r);
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-10)), d / (q.x + 1.0e-10), q.x);
}
vec3 hsv_to_rgb(vec3 h) {
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(h.xxx + K.xyz) * 6.0 - K.www);
    return h.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), h.y);
}
vec3 rgb_to_hsl(vec3 c) {
    vec4 p = c.g < c.b ? vec4(c.b, c.g, -1.0, 0.66666667) : vec4(c.g, c.b, 0.0, -0.33333333);
    vec4 q = c.r < p.x ? vec4(p.x, p.y, p.w, c.r) : vec4(c.r, p.y, p.z, p.x);
    float chroma = q.x - min(q.w, q.y);
    float hue = abs((q.w - q.y) / (6.0 * chroma + 0.001) + q.z);
    float lightness = q.x - chroma * 0.5;
    return vec3(hue, chroma / (1.0 - abs(2.0 * lightness - 1.0) + 0.001), lightness);
}
vec3 hsl_to_rgb(vec3 h) {
    float x = 6.0 * h.x;
    vec3 t = clamp(vec3(abs(x - 3.0) - 1.0, 2.0 - abs(x - 2.0), 2.0 - abs(x - 4.0)), 0.0, 1.0);
    float chroma = (1.0 - abs(2.0 * h.z - 1.0)) * h.y;
    return clamp((t - 0.5) * chroma + h.z, 0.0, 1.0);
}
vec3 contrast(vec3 src, vec3 lips, float a, float keep) {
    float g = grey(src);
    float k = clamp(g * a + 0.5 * (1.0 - a), 0.0, 1.0);
    if (k < 0.5) k = 0.5 - (0.5 - k) * keep;
    vec3 c = mix(src, lips, weight(g));
    vec3 d = mix(src, c, level(g));
    return overlay(d, k);
}
vec3 hydrate(vec3 src, vec3 lips, float a) { return mix(src, contrast(src, lips, a, 0.1), a); }
vec3 matte(vec3 src, vec3 lips, float a) {
    float g = grey(src);
    vec3 p = mix(src, vec3(0.98, 0.9, 0.88), 0.1 * (1.0 - g));
    vec3 c = mix(lips * p, lips, sqrt(g));
    vec3 d = mix(src, c, level(g));
    return mix(src, d, a);
}
vec3 matt(vec3 src, vec3 lips, float a) {
    vec3 d = contrast(src, lips, a, 0.5);
    d = mix(d, matte(src, lips, a), u_matt_smooth_intensity);
    return mix(src, d, a);
}
vec3 shimmer(vec3 src, vec3 lips, vec3 sc, float a) {
    float g = grey(src);
    float centre = abs(uv.x - 0.5);
    float w = exp(-(centre * centre) / 0.05);
    float z = sc.r * sc.r * w * sqrt(g) * a;
    vec3 d = lips + (z * a) * lips;
    vec3 hsl = rgb_to_hsl(d);
    hsl.z = min(hsl.z + z, 1.0);
    return mix(src, hsl_to_rgb(hsl), a);
}

void main() {
    vec4 bg = texture2D(camera_background, background_texcoord);
    vec4 m = texture2D(mask_image_texture, uv);
    float a = u_open_mouth > 0.10 ? m.g : m.r;
    vec3 f = bg.rgb;
    float strength = 1.0;
    if (a > 0.0) {
        vec3 L = vec3(1.0);
        float la = 1.0;
        if (u_texture_blend_mode == 1) {
            L = lut(bg.rgb).rgb;
            if (u_lut_correction_enabled == 1) {
                vec3 h = rgb_to_hsv(L);
                vec3 k = rgb_to_hsv(u_lut_correction_color.rgb / 256.0);
                h.x = k.x;
                h.y = mix(k.y, h.y, h.y);
                h.z = mix(h.z, k.z, h.z);
                L = hsv_to_rgb(h);
                strength = u_lut_correction_color.a;
            }
        } else if (u_texture_blend_mode == 2) {
            vec4 t = texture2D(material_texture, uv);
            L = bg.rgb * clamp(t.rgb * (1.0 / t.a), 0.0, 1.0);
            la = t.a;
        }
        f = mix(bg.rgb, L, la * a);
    }
    vec4 t = texture2D(second_texture, uv);
    if (u_second_texture_blend_mode > 0) {
        if (u_second_texture_blend_mode == 1) f = mix(f, t.rgb, t.a * a);
        else if (u_second_texture_blend_mode == 2) f = dodge(f, t.rgb * a);
        else if (u_second_texture_blend_mode == 3) f = screen(f, t.rgb);
    }
    if (u_lipstick_render_mode == 1) {
        f = hydrate(bg.rgb, f, a);
    } else if (u_lipstick_render_mode == 2) {
        f = matt(bg.rgb, f, a);
    } else if (u_lipstick_render_mode == 3 && u_second_texture_blend_mode > 0) {
        f = hydrate(bg.rgb, f, a);
        f = shimmer(bg.rgb, f, t.rgb, a);
    }
    f = mix(bg.rgb, f, u_makeup_opacity * strength);
    gl_FragColor = vec4(f, a);
}
)";

}  // namespace

// Defaults: lookup-table colour, no second-image blend, no finish, correction off with full
// strength (w = 1), and matt smoothing 0.
LipsMakeUp::LipsMakeUp()
    : _int_uniforms{{"lipstick_render_mode", 0},
                    {"lut_correction_enabled", 0},
                    {kSecondBlendMode, 0},
                    {"texture_blend_mode", 1}},
      _float_uniforms{{"matt_smooth_intensity", 0.0f}},
      _lut_correction_color(0.0f, 0.0f, 0.0f, 1.0f) {}

LipsMakeUp::~LipsMakeUp() {
    // Both images are owned by the layer and released here.
    _release_texture(_mask);
    _release_texture(_second);
}

void LipsMakeUp::init_program() {
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kLipsFragment);
}

void LipsMakeUp::set_vector_property(const std::string& name, Vector4 value) {
    // Other names are ignored; the shader uses the colour only when lut_correction_enabled is 1.
    if (name == "lut_correction_color") _lut_correction_color = value;
}

void LipsMakeUp::reset_lut_correction() {
    // Returns both correction settings to the constructor's defaults.
    _int_uniforms["lut_correction_enabled"] = 0;
    _lut_correction_color = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
}

bool LipsMakeUp::bind_textures() {
    // The camera frame is required, since every path mixes from it.
    if (!_bind_background()) return false;
    // The mask is required because it gives the lip coverage; the second image is optional, on
    // unit 3.
    if (!bind_layer_texture() || !_mask) return false;
    _bind_texture(_mask, 2, "mask_image_texture");
    if (_second) _bind_texture(_second, 3, "second_texture");
    return true;
}

bool LipsMakeUp::set_uniforms() {
    // The opacity scales the final mix, together with the correction strength when correction is
    // on.
    _program->set_uniform_value("u_makeup_opacity", _opacity);
    // The lips are always painted as if the mouth were open: the mask's green channel decides.
    _program->set_uniform_value("u_open_mouth", 1.0f);
    for (const auto& [name, value] : _int_uniforms) {
        // Without a second image there is nothing to lay over the lips, whatever the mode says:
        // the sampler would read whatever unit 3 holds.
        const bool unbacked_second = name == kSecondBlendMode && !_second;
        _program->set_uniform_value(kUniformPrefix + name, unbacked_second ? 0 : value);
    }
    // Float entries such as matt_smooth_intensity are sent with the same prefix.
    for (const auto& [name, value] : _float_uniforms) _program->set_uniform_value(kUniformPrefix + name, value);
    // Sent as rgb 0 to 255 plus w; the shader does the scaling.
    _program->set_uniform_value("u_lut_correction_color", _lut_correction_color);
    return true;
}

bool LipsMakeUp::apply_blend() {
    // Colour blends by the shader's alpha a; the new alpha is a × a + destination alpha ×
    // destination alpha, so a 0.5 over destination alpha 0.4 gives 0.25 + 0.16 = 0.41.
    _blend_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_DST_ALPHA);
    return true;
}

}  // namespace ae

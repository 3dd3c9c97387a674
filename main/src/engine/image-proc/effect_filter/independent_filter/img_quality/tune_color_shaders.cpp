/*
 * Holds the colour stage's fragment shader as one string literal. The shader applies its steps in
 * a fixed order: saturation, then white balance, hue rotation, the tone-curve mix, contrast
 * pivoting on 0.5, and finally brightness added last. Because the order is fixed, a later step
 * always works on the output of an earlier one; for example, contrast stretches colours that the
 * curves have already remapped. Alpha passes through unchanged. No step clamps its result before
 * gl_FragColor, so contrast and brightness can push channels outside 0..1.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_shaders.h"

namespace ae {

namespace {

// Each step is skipped when its value is within 0.001 of neutral, so neutral settings copy the
// input exactly. Colours are computed in medium precision: the white-balance and hue terms leave
// the -2..2 range that low precision guarantees.
const char* const kTuneColorFragmentShader = R"(precision mediump float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform sampler2D color_map1;
uniform float brightness;
uniform float contrast;
uniform float saturation;
uniform float temperature;
uniform float tint;
uniform highp float hue_adjust;
uniform float shadows;
uniform float highlights;
uniform float curve_intensity;

const vec3 luminance_weights = vec3(0.2125, 0.7154, 0.0721);
const vec3 warm = vec3(0.93, 0.54, 0.0);

bool is_neutral(float value, float neutral) { return abs(value - neutral) <= 0.001; }

vec3 white_balance(vec3 rgb) {
    float y = dot(vec3(0.299, 0.596, 0.212), rgb);
    float i = dot(vec3(0.587, -0.274, -0.523), rgb);
    float q = dot(vec3(0.114, -0.322, 0.311), rgb);
    q = clamp(q + tint * 0.5226 * 0.1, -0.5226, 0.5226);
    vec3 balanced = vec3(y + i + q, 0.956 * y - 0.272 * i - 1.105 * q, 0.621 * y - 0.647 * i + 1.702 * q);
    vec3 low = 2.0 * balanced * warm;
    vec3 high = 1.0 - 2.0 * (1.0 - balanced) * (1.0 - warm);
    vec3 processed = mix(high, low, vec3(lessThan(balanced, vec3(0.5))));
    return mix(balanced, processed, temperature);
}

highp vec3 rotate_hue(highp vec3 rgb) {
    highp float y = dot(vec3(0.299, 0.587, 0.114), rgb);
    highp float i = dot(vec3(0.595716, -0.274453, -0.321263), rgb);
    highp float q = dot(vec3(0.211456, -0.522591, 0.31135), rgb);
    highp float chroma = sqrt(i * i + q * q);
    // A grey has no hue: the angle of (0, 0) is undefined and may come out as NaN.
    if (chroma > 1e-6) {
        highp float angle = atan(q, i) - hue_adjust;
        i = chroma * cos(angle);
        q = chroma * sin(angle);
    }
    return vec3(y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q, y - 1.1070 * i + 1.7046 * q);
}

// Level x of a curve sits at the centre of texel x * 255 of the 256 x 1 curve texture.
vec3 apply_curves(vec3 rgb) {
    vec3 at = clamp(rgb, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0;
    return vec3(texture2D(color_map1, vec2(at.r, 0.5)).r, texture2D(color_map1, vec2(at.g, 0.5)).g,
                texture2D(color_map1, vec2(at.b, 0.5)).b);
}

void main() {
    vec4 c = texture2D(color_map, v_tex_coord);
    if (!is_neutral(saturation, 1.0)) c.rgb = mix(vec3(dot(c.rgb, luminance_weights)), c.rgb, saturation);
    if (!is_neutral(temperature, 0.0) || !is_neutral(tint, 0.0)) c.rgb = white_balance(c.rgb);
    if (!is_neutral(hue_adjust, 0.0)) c.rgb = rotate_hue(c.rgb);
    if (!is_neutral(curve_intensity, 0.0)) c.rgb = mix(c.rgb, apply_curves(c.rgb), curve_intensity);
    if (!is_neutral(contrast, 1.0)) c.rgb = (c.rgb - 0.5) * contrast + 0.5;
    if (!is_neutral(brightness, 0.0)) c.rgb = c.rgb + brightness;
    gl_FragColor = c;
}
)";

}  // namespace

// Returns the same pointer to the static literal on every call; it stays valid for the life of the
// program. In apply_curves, a level of 1.0 maps to 255.5 / 256, which is the centre of the last
// texel, and 0.0 maps to 0.5 / 256, the centre of the first.
const char* tune_color_fragment_shader() { return kTuneColorFragmentShader; }

}  // namespace ae

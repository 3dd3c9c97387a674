/*
 * Builds the merge pass's programs. Each fragment program is the whitening prelude (precision, the
 * three shared samplers, the whitening and look-up uniforms, and log_curve), then lut_lookup_glsl,
 * then a body that uses both. The complex program pairs with a vertex program that hands it the
 * pixel's eight neighbours. log_curve maps 0 to 0 and 1 to 1. With whiten 0.5 and skin at or above
 * the reference, gray is 1, q ≈ 0.98 and beta ≈ 1.88, so 0.5 maps to ≈ 0.58. Skin darker than the
 * reference lowers gray and q: gray 0.7 gives q ≈ 0.45 and a smaller beta. A beta within 0.01 of 1
 * returns x unchanged, which keeps log(beta) near 0 out of the division.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_shaders.h"

#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"

namespace ae {
namespace {

// Each vec4 packs two neighbour coordinates, one in xy and one in zw. LR and UD hold the four edge
// neighbours, and ULR and DLR hold the four corners. With width_offset 1/720, the left and right
// neighbours sit at uv.x ∓ 1/720.
const char* const kNeighbourVertex = R"(
attribute vec4 position;
attribute vec4 tex_coord;
uniform mat4 mvp_matrix;
uniform float width_offset;
uniform float height_offset;
varying vec2 v_tex_coord;
varying vec4 v_tex_coord_LR;
varying vec4 v_tex_coord_UD;
varying vec4 v_tex_coord_ULR;
varying vec4 v_tex_coord_DLR;

void main() {
    gl_Position = mvp_matrix * position;
    vec2 uv = tex_coord.xy;
    float w = width_offset;
    float h = height_offset;
    v_tex_coord = uv;
    v_tex_coord_LR = vec4(uv + vec2(-w, 0.0), uv + vec2(w, 0.0));
    v_tex_coord_UD = vec4(uv + vec2(0.0, h), uv + vec2(0.0, -h));
    v_tex_coord_ULR = vec4(uv + vec2(-w, h), uv + vec2(w, h));
    v_tex_coord_DLR = vec4(uv + vec2(-w, -h), uv + vec2(w, -h));
}
)";

// Both programs whiten with the light look-up (input 2, read through lut_lookup) or the
// logarithmic curve.
const char* const kWhitening = R"(
precision highp float;
uniform sampler2D color_map;
uniform sampler2D color_map1;
uniform sampler2D color_map2;
uniform float whiten;
uniform int use_lut;
uniform float width;
uniform float height;
uniform float dimension;
const vec3 skin_reference = vec3(0.62, 0.47, 0.43);

// Brightens darker skin more: the curve bends by how far the skin sits below the reference.
vec3 log_curve(vec3 x, vec3 skin) {
    vec3 rel = 1.0 + min(skin - skin_reference, 0.0);
    float gray = (rel.r + rel.g + rel.b) / 3.0;
    float q = 1.0 / (1.0 + exp(10.0 - 14.0 * gray));
    float beta = whiten * 1.8 * q + 1.0;
    if (abs(beta - 1.0) > 0.01) return log(x * (beta - 1.0) + 1.0) / log(beta);
    return x;
}
)";

// Smoothing moves the frame toward the smoothed frame by k. With s.r 0.5 and m.r 0.6, p is
// clamp(0.3 x 4) = 1; at variance 0, k equals smooth, and a variance equal to theta (0.1) halves
// it. The mask's red channel sets the smooth mask only when it exceeds both the threshold and the
// default, and a set blue channel then overrides it as 1 - b. Sharpening weights the centre 1/4,
// the edges 1/8 and the corners 1/16, which sum to 1. When blended.g is 0.6 against a blur of
// 0.55, hp is 0.55, and lifted adds 0.1 to each channel, capped at 1.
const char* const kComplexBody = R"(
varying vec2 v_tex_coord;
varying vec4 v_tex_coord_LR;
varying vec4 v_tex_coord_UD;
varying vec4 v_tex_coord_ULR;
varying vec4 v_tex_coord_DLR;
uniform sampler2D color_map3;
uniform sampler2D color_map4;
uniform sampler2D color_map5;
uniform sampler2D color_map6;
uniform float smooth;
uniform float sharpness;
uniform float default_smooth_mask_value;
uniform float default_whiten_mask_value;
uniform int use_face_mask_to_smooth;
uniform int use_face_mask_to_whiten;
uniform int disable_complex_whiten;
const float theta = 0.1;
const float level_range_inv = 1.02657;
const float level_black = 0.0258820;
const float level_alpha = 0.7;
const float mask_threshold = 0.008;

// The skin look-up: a 16-level cube in 4 x 4 tiles.
vec2 skin_lut_position(float n, vec3 x) {
    vec2 tile = vec2(n - 4.0 * floor(n * 0.25), floor(n * 0.25));
    return tile * 0.25 + x.rg * 0.234375 + 0.0078125;
}

vec3 skin_lut(vec3 x) {
    float b = x.b * 15.0;
    vec3 low = texture2D(color_map6, skin_lut_position(floor(b), x)).rgb;
    vec3 high = texture2D(color_map6, skin_lut_position(ceil(b), x)).rgb;
    return mix(low, high, fract(b));
}

// The colour look-up: a 64-level cube in 8 x 8 tiles of a 512-texel texture.
vec2 full_lut_position(float n, vec3 c) {
    vec2 tile = vec2(n - 8.0 * floor(n / 8.0), floor(n / 8.0));
    return tile / 8.0 + 0.5 / 512.0 + (1.0 / 8.0 - 1.0 / 512.0) * c.rg;
}

vec3 full_lut(vec3 c0, float mask) {
    vec3 c = clamp((c0 - level_black) * level_range_inv, 0.0, 1.0);
    vec3 g = vec3(texture2D(color_map5, vec2(c.r, 0.5)).r, texture2D(color_map5, vec2(c.g, 0.5)).g,
                  texture2D(color_map5, vec2(c.b, 0.5)).b);
    vec3 x = clamp(mix(c0, mix(c, g, 0.5), level_alpha), 0.0, 1.0);
    x = clamp(mix(skin_lut(x), c, level_alpha), 0.0, 1.0);
    c = clamp(skin_lut(x), 0.0, 1.0);
    float b = c.b * 63.0;
    vec3 l = mix(texture2D(color_map2, full_lut_position(floor(b), c)).rgb,
                 texture2D(color_map2, full_lut_position(ceil(b), c)).rgb, fract(b));
    c = mix(c0, l, whiten);
    return mix(c0, c, use_face_mask_to_whiten == 1 ? whiten * mask : whiten);
}

void main() {
    vec3 s = texture2D(color_map, v_tex_coord).rgb;
    vec3 m = texture2D(color_map1, v_tex_coord).rgb;
    vec3 variance = texture2D(color_map3, v_tex_coord).rgb;
    vec4 k_mask = texture2D(color_map4, v_tex_coord);

    // Smoothing: strong on bright flat skin, none on edges and dark pixels.
    float p = clamp((min(s.r, m.r - 0.1) - 0.2) * 4.0, 0.0, 1.0);
    float v = (variance.r + variance.g + variance.b) / 3.0;
    float k = (1.0 - v / (v + theta)) * p * smooth;
    float smooth_mask = default_smooth_mask_value;
    if (k_mask.r > mask_threshold && k_mask.r > default_smooth_mask_value) {
        smooth_mask = k_mask.b > mask_threshold ? 1.0 - k_mask.b : k_mask.r;
    }
    vec3 blended = mix(s, m, use_face_mask_to_smooth == 1 ? k * smooth_mask : k);

    // Sharpening: a high-pass of green against the frame's eight neighbours.
    float sum = 0.25 * blended.g
        + 0.125 * (texture2D(color_map, v_tex_coord_LR.xy).g + texture2D(color_map, v_tex_coord_LR.zw).g
                   + texture2D(color_map, v_tex_coord_UD.xy).g + texture2D(color_map, v_tex_coord_UD.zw).g)
        + 0.0625 * (texture2D(color_map, v_tex_coord_ULR.xy).g + texture2D(color_map, v_tex_coord_ULR.zw).g
                    + texture2D(color_map, v_tex_coord_DLR.xy).g + texture2D(color_map, v_tex_coord_DLR.zw).g);
    float hp = blended.g - sum + 0.5;
    vec3 lifted = 2.0 * hp + blended - 1.0;
    lifted = hp < 0.5 ? max(lifted, 0.0) : min(lifted, 1.0);
    vec3 sharpened = mix(blended, lifted, sharpness);

    float whiten_mask = (k_mask.g > mask_threshold && k_mask.g > default_whiten_mask_value)
        ? k_mask.g : default_whiten_mask_value;
    vec3 result = sharpened;
    if (whiten > 0.05) {
        if (use_lut == 1 && disable_complex_whiten == 1) {
            vec3 looked_up = lut_lookup(color_map2, sharpened, width, height, dimension);
            result = mix(sharpened, looked_up, use_face_mask_to_whiten == 1 ? whiten * whiten_mask : whiten);
        } else if (use_lut == 1) {
            result = full_lut(sharpened, whiten_mask);
        } else {
            vec3 curve = log_curve(sharpened, s);
            result = use_face_mask_to_whiten == 1 ? mix(sharpened, curve, whiten_mask) : curve;
        }
    }
    gl_FragColor = vec4(result, 1.0);
}
)";

// Rebuilds the guided-filter output as a x colour + b, with a in the coefficients' alpha and b in
// their rgb. For example, a 0.8 and b 0.15 turn 0.5 into 0.55. The frame's alpha is kept.
// Whitening here ignores any face mask: it mixes the look-up by whiten, or it applies the log
// curve.
const char* const kSimpleBody = R"(
varying vec2 v_tex_coord;
varying vec2 v_tex_coord1;

void main() {
    vec4 s = texture2D(color_map, v_tex_coord);
    vec4 q = texture2D(color_map1, v_tex_coord1);
    vec4 result = vec4(q.a * s.rgb + q.rgb, s.a);
    if (whiten > 0.05) {
        result.rgb = use_lut == 1 ? mix(result.rgb, lut_lookup(color_map2, result.rgb, width, height, dimension), whiten)
                                  : log_curve(result.rgb, s.rgb);
    }
    gl_FragColor = result;
}
)";

}  // namespace

const char* merge_neighbour_vertex_shader() { return kNeighbourVertex; }

// The body reads the prelude's uniforms and log_curve and calls lut_lookup, so it comes after
// both.
std::string merge_complex_fragment_shader() { return std::string(kWhitening) + lut_lookup_glsl() + kComplexBody; }

// Uses the same prelude and look-up code as the complex program, with the three-input body.
std::string merge_simple_fragment_shader() { return std::string(kWhitening) + lut_lookup_glsl() + kSimpleBody; }

}  // namespace ae

/*
 * Holds the shader text shared by the makeup layers; kCommonBlends is placed in front of each
 * layer's fragment shader.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae::makeup_shaders {

// background_texcoord maps clip space back to 0 to 1 and, with w at 1, equals position: (0.25,
// 0.75) gives clip (−0.5, 0.5) and back (0.25, 0.75).
const char* const kStandardVertex = R"(
attribute vec2 position;
attribute vec2 texcoord;
varying vec2 uv;
varying vec2 background_texcoord;
void main() {
    vec4 clip = vec4(2.0 * position - 1.0, 0.0, 1.0);
    gl_Position = clip;
    uv = vec2(texcoord.x, 1.0 - texcoord.y);
    background_texcoord = 0.5 * clip.xy / clip.w + 0.5;
}
)";

// Each blend mixes by the texture's alpha; soft light picks its low or high formula per channel,
// by whether that texture channel is below 0.5.
const char* const kCommonBlends = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
vec3 blend_multiply(vec3 b, vec4 s) { return mix(b, b * s.rgb, s.a); }
vec3 blend_lighten(vec3 b, vec4 s) { return mix(b, max(b, s.rgb * s.a), s.a); }
vec3 blend_soft_light(vec3 b, vec4 s) {
    vec3 low = 2.0 * b * s.rgb + b * b * (1.0 - 2.0 * s.rgb);
    vec3 high = sqrt(b) * (2.0 * s.rgb - 1.0) + 2.0 * b * (1.0 - s.rgb);
    return mix(b, mix(low, high, step(0.5, s.rgb)), s.a);
}
)";

}  // namespace ae::makeup_shaders

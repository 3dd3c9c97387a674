#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_shaders.h"

namespace ae {

namespace {

// The window steps are one texel of the quarter-size images of a 720 x 1280 frame.
const char* const kGrayFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
void main() {
    vec4 c = texture2D(color_map, v_tex_coord);
    gl_FragColor = vec4(vec3((c.r + c.g + c.b) / 3.0), c.a);
}
)";

// The dark channel: haze lifts every channel, so the darkest one measures it.
const char* const kMinFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
void main() {
    vec4 c = texture2D(color_map, v_tex_coord);
    gl_FragColor = vec4(vec3(min(c.r, min(c.g, c.b))), c.a);
}
)";

// The darkest value of a winsize x winsize window, turned into a transmission estimate against
// the atmospheric light "atom".
const char* const kErodeFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform int winsize;
uniform float atom;
const vec2 texel = vec2(1.0 / 180.0, 1.0 / 320.0);
void main() {
    vec4 darkest = vec4(1.0);
    int half_size = winsize / 2;
    for (int i = 0; i < 16; ++i) {
        if (i >= winsize) break;
        for (int j = 0; j < 16; ++j) {
            if (j >= winsize) break;
            vec2 offset = vec2(float(j - half_size), float(i - half_size)) * texel;
            darkest = min(darkest, texture2D(color_map, v_tex_coord + offset));
        }
    }
    gl_FragColor = 1.0 - 0.95 * (darkest / atom);
}
)";

// One guided-filter pass: the transmission (input 1) follows the edges of the grey image
// (input 0) over a (2 winsize + 1)^2 window, and never falls below 0.2.
const char* const kGuidedFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform sampler2D color_map1;
uniform int winsize;
const vec2 texel = vec2(1.0 / 180.0, 1.0 / 320.0);
void main() {
    vec4 guide = texture2D(color_map, v_tex_coord);
    vec3 sum_i = vec3(0.0);
    vec3 sum_p = vec3(0.0);
    vec3 sum_ip = vec3(0.0);
    vec3 sum_ii = vec3(0.0);
    for (int i = -8; i <= 8; ++i) {
        if (i < -winsize || i > winsize) continue;
        for (int j = -8; j <= 8; ++j) {
            if (j < -winsize || j > winsize) continue;
            vec2 at = v_tex_coord + vec2(float(i), float(j)) * texel;
            vec3 image = texture2D(color_map, at).rgb;
            vec3 transmission = texture2D(color_map1, at).rgb;
            sum_i += image;
            sum_p += transmission;
            sum_ip += transmission * image;
            sum_ii += image * image;
        }
    }
    float count = float((2 * winsize + 1) * (2 * winsize + 1));
    vec3 mean_i = sum_i / count;
    vec3 mean_p = sum_p / count;
    vec3 variance = sum_ii / count - mean_i * mean_i;
    vec3 covariance = sum_ip / count - mean_i * mean_p;
    vec3 a = covariance / (variance + 0.0001);
    vec3 b = mean_p - a * mean_i;
    gl_FragColor = vec4(max(a * guide.rgb + b, 0.2), guide.a);
}
)";

// The image over its transmission, weighed against the image by "atom"; "atom2" is taken from
// the image and added to the transmission.
const char* const kMergeFragmentShader = R"(precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform sampler2D color_map1;
uniform float atom;
uniform float atom2;
void main() {
    vec4 image = texture2D(color_map, v_tex_coord);
    vec4 transmission = texture2D(color_map1, v_tex_coord);
    vec4 dehazed = (image - atom2) / (transmission + atom2);
    vec4 mixed = dehazed * atom + image * (1.0 - atom);
    gl_FragColor = vec4(mixed.rgb, image.a);
}
)";

}  // namespace

const char* haze_gray_fragment_shader() { return kGrayFragmentShader; }
const char* haze_min_fragment_shader() { return kMinFragmentShader; }
const char* haze_erode_fragment_shader() { return kErodeFragmentShader; }
const char* haze_guided_fragment_shader() { return kGuidedFragmentShader; }
const char* haze_merge_fragment_shader() { return kMergeFragmentShader; }

}  // namespace ae

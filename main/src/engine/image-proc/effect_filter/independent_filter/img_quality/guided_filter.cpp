/*
 * Computes guided-filter coefficients for skin: the shader turns the pixel's colour into a skin
 * probability from its U and V, takes the mean colour and the green variance over a (2r + 1)^2
 * window, and writes b = mean * (1 - a) in rgb and a in alpha. Non-skin pixels, a smooth below
 * 0.01 or a tiny eps give a = 1, b = 0. The filter keeps smooth and winsize and hands them, with
 * the texel size, to the program at each draw.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/guided_filter.h"

#include <algorithm>
#include <new>

#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// High precision: the variance is a small difference of two sums of 25 to 49 samples, and at
// lower precision it comes out large enough on a flat patch to keep its noise unsmoothed.
const char* const kSinglePassShader = R"(
precision highp float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform float smooth;
uniform float pixel_width;
uniform float pixel_height;
uniform int winsize;
const float min_eps = 0.00001;
const int max_winsize = 8;

void main() {
    vec4 c = texture2D(color_map, v_tex_coord);
    // Skin probability from how far (U, V) lie outside the skin box.
    mat3 to_yuv = mat3(vec3(0.2568, -0.1482, 0.4392), vec3(0.5041, -0.2910, -0.3678),
                       vec3(0.0980, 0.4392, -0.0714));
    vec3 yuv = to_yuv * c.rgb;
    float u = yuv.y + 0.5;
    float v = yuv.z + 0.5;
    float d = (abs(v - 0.5216) + abs(v - 0.6784) - 0.1568) * 0.5
            + (abs(u - 0.3020) + abs(u - 0.4980) - 0.1960) * 0.5;
    float s = smoothstep(0.0, 1.0, 1.0 - 40.0 * d);
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    if (smooth < 0.01 || s <= min_eps) return;
    float eps = 0.0015 * float(winsize) * smooth * smooth * s;
    if (eps <= min_eps) return;
    int radius = winsize < max_winsize ? winsize : max_winsize;
    float area = float((2 * radius + 1) * (2 * radius + 1));
    vec3 mean_p = vec3(0.0);
    float mean_g = 0.0;
    float corr_g = 0.0;
    for (int i = -max_winsize; i <= max_winsize; ++i) {
        if (i < -radius || i > radius) continue;
        for (int j = -max_winsize; j <= max_winsize; ++j) {
            if (j < -radius || j > radius) continue;
            vec3 p = texture2D(color_map, v_tex_coord + vec2(float(i) * pixel_width, float(j) * pixel_height)).rgb;
            mean_p += p / area;
            mean_g += p.g / area;
            corr_g += (p.g / area) * p.g;
        }
    }
    float var = (corr_g - mean_g * mean_g) * 2.0;
    float a = clamp(var / (var + eps), 0.0, 1.0);
    gl_FragColor = vec4(mean_p - a * mean_p, a);
}
)";

}  // namespace

// The mode is checked before anything is allocated, and the refusal is logged.
GuidedFilter* GuidedFilter::create(int mode) {
    if (mode != kSinglePass) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "guided filter mode %d is not available\n", mode);
        return nullptr;
    }
    return ae::create_initialised_filter<GuidedFilter>();
}

bool GuidedFilter::init() {
    // One input, the frame whose coefficients are computed.
    if (!init_with_fragment_shader_string(kSinglePassShader, 1)) return false;
    if (_program) {
        _smooth_location = _program->get_uniform_location("smooth");
        _pixel_width_location = _program->get_uniform_location("pixel_width");
        _pixel_height_location = _program->get_uniform_location("pixel_height");
        _winsize_location = _program->get_uniform_location("winsize");
    }
    // Matches the default the property is registered with below.
    _smooth = 0.5f;
    register_property<float>(
        "smooth", 0.5f,
        "The smooth adjustment of the image.The range is from 0.0 up to 1.0, with 0.5 as the default.",
        [this](float& value) { set_smooth(value); });
    // eps scales with the radius: radius 2, smooth 0.5 and full skin give 0.0015 * 2 * 0.25 =
    // 0.00075.
    register_property<int>("winsize", 2, "smooth window size.", [this](int& value) { set_winsize(value); });
    return true;
}

// Clamped, e.g. 1.3 becomes 1 and -0.2 becomes 0.
void GuidedFilter::set_smooth(float value) { _smooth = std::min(1.0f, std::max(0.0f, value)); }

// Zero is kept, and then eps is 0, so the shader leaves every pixel at a = 1, b = 0; radii above 8
// are kept here, but the shader walks only 8 while eps still grows with the value given.
void GuidedFilter::set_winsize(int value) { _winsize = value < 0 ? 2 : value; }

void GuidedFilter::draw() {
    _program->set_uniform_value(_smooth_location, _smooth);
    // One texel of the input in texture units, e.g. 1/360 for a width of 360, so the window steps
    // land on neighbouring pixels.
    _program->set_uniform_value(_pixel_width_location, static_cast<float>(1.0 / _texture_object->_width));
    _program->set_uniform_value(_pixel_height_location, static_cast<float>(1.0 / _texture_object->_height));
    _program->set_uniform_value(_winsize_location, _winsize);
    Filter::draw();
}

}  // namespace ae

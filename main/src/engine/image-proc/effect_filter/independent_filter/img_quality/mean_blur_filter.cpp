/*
 * Blurs with a box in two separable passes. Each one-axis pass averages winsize + 1 texels along
 * its own axis, because the shader gets a zero step on the other axis. The group feeds the
 * horizontal pass into the vertical one, so the second pass averages the first's output. The
 * group's box size reaches both passes through set_box_size, which raises it to at least 1.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/mean_blur_filter.h"

#include <new>
#include <utility>

#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {
namespace {

// Samples run from half the window before the pixel to half after it. For example, winsize 4 reads
// offsets -2, -1, 0, 1 and 2 texels and divides by 5. The loop runs to the constant max_winsize
// and breaks at count, so any window above 32 is drawn with 33 samples.
const char* const kMeanShader = R"(
precision mediump float;
varying vec2 v_tex_coord;
uniform sampler2D color_map;
uniform int winsize;
uniform float texel_width;
uniform float texel_height;
const int max_winsize = 32;

void main() {
    int count = winsize < max_winsize ? winsize : max_winsize;
    vec2 step = vec2(texel_width, texel_height);
    vec2 start = v_tex_coord - float(count) * 0.5 * step;
    vec4 sum = vec4(0.0);
    for (int i = 0; i <= max_winsize; ++i) {
        if (i > count) break;
        sum += texture2D(color_map, start + float(i) * step);
    }
    gl_FragColor = sum / float(count + 1);
}
)";

// Box sizes of 1 or less, negatives included, become 1, which is two samples per axis. A box size
// of 5 stays 5, which is six samples.
int box_winsize(int box_size) { return box_size < 2 ? 1 : box_size; }

}  // namespace

MeanBlurMonoFilter* MeanBlurMonoFilter::create(int direction) {
    return ae::create_initialised_filter<MeanBlurMonoFilter>(direction);
}

bool MeanBlurMonoFilter::init() {
    if (!init_with_fragment_shader_string(kMeanShader, 1)) return false;
    _winsize = 1;
    if (_program) {
        _winsize_location = _program->get_uniform_location("winsize");
        _texel_width_location = _program->get_uniform_location("texel_width");
        _texel_height_location = _program->get_uniform_location("texel_height");
    }
    register_property<int>("box_size", 1, "The adjustment of blur window size.",
                           [this](int& value) { set_winsize(value); });
    return true;
}

void MeanBlurMonoFilter::draw() {
    int width = _texture_object->_width;
    int height = _texture_object->_height;
    // When the input is drawn rotated, width and height trade places, so each step stays one texel
    // along the blurred axis.
    if (need_swap_width_height()) std::swap(width, height);
    _program->set_uniform_value(_winsize_location, _winsize);
    // Only the pass's own axis gets a non-zero step. At width 720, a horizontal pass steps 1/720
    // in x and 0 in y.
    _program->set_uniform_value(_texel_width_location, _direction == kHorizontal ? 1.0f / width : 0.0f);
    _program->set_uniform_value(_texel_height_location, _direction == kVertical ? 1.0f / height : 0.0f);
    Filter::draw();
}

MeanBlurFilter* MeanBlurFilter::create(int box_size) {
    return ae::create_initialised_filter<MeanBlurFilter>(box_size);
}

MeanBlurFilter::~MeanBlurFilter() {
    if (_horizontal) _horizontal->release();
    if (_vertical) _vertical->release();
}

bool MeanBlurFilter::init() {
    FilterGroup::init();
    _horizontal = MeanBlurMonoFilter::create(MeanBlurMonoFilter::kHorizontal);
    _vertical = MeanBlurMonoFilter::create(MeanBlurMonoFilter::kVertical);
    // Only the horizontal pass joins the group; the vertical pass is reached as its target. For
    // the same reason, the texel_scale property below scales only the horizontal pass.
    if (_horizontal && _vertical) _horizontal->add_target(_vertical);
    if (_horizontal) add_filter(_horizontal);
    // Pushes the constructor's box size into both passes before the property records it as its
    // default.
    set_box_size(_box_size);
    register_property<int>("box_size", _box_size, "The bluring window size.",
                           [this](int& value) { set_box_size(value); });
    register_property<float>("texel_scale", 1.0f, "The resolution scale factor.", [this](float& value) {
        if (_horizontal) _horizontal->set_texture_scale(value, value);
    });
    return true;
}

void MeanBlurFilter::set_box_size(int value) {
    const int winsize = box_winsize(value);
    if (_horizontal) _horizontal->set_winsize(winsize);
    if (_vertical) _vertical->set_winsize(winsize);
}

}  // namespace ae

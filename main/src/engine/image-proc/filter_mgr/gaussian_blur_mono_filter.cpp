/*
 * Generates and runs one pass of the separable blur. Radius and sigma live under a mutex because
 * the setters may run on any thread. A change rebuilds the program at once when an EGL context is
 * current; otherwise it sets a flag that update consumes on the render thread before drawing. Draw
 * sets the per-texel step uniforms along the pass's axis, and the shader generators turn
 * gaussian_weights and gaussian_tap_pairs into GLSL text with the coefficients written in as
 * literals.
 */
#include "engine/image-proc/filter_mgr/gaussian_blur_mono_filter.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/filter_framework/copy_shaders.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/gaussian_kernel.h"
#include "engine/log/str_format.h"

namespace ae {

namespace {

// Beyond this many pairs the coordinates are computed in the fragment stage, to stay within the
// varyings every GPU offers.
constexpr int kMaxVaryingPairs = 7;

// Matches the cases in which gaussian_weights returns nothing; the generators fall back to the
// copy shaders there.
bool has_kernel(int radius, float sigma) { return radius >= 1 && sigma > 0.0f; }

// Opens a vertex shader with an array of `entries` coordinates; the caller appends one assignment
// per entry and the closing brace.
std::string vertex_head(int entries) {
    return str_format(
        "attribute vec4 position;\n"
        "attribute vec4 tex_coord;\n"
        "uniform float texel_width_offset;\n"
        "uniform float texel_height_offset;\n"
        "varying highp vec2 blur_coordinates[%d];\n"
        "void main() {\n"
        "    gl_Position = position;\n"
        "    vec2 texel_spacing = vec2(texel_width_offset, texel_height_offset);\n",
        entries);
}

std::string fragment_head(int entries) {
    return str_format(
        "precision mediump float;\n"
        "uniform sampler2D color_map;\n"
        "uniform highp float texel_width_offset;\n"
        "uniform highp float texel_height_offset;\n"
        "varying highp vec2 blur_coordinates[%d];\n"
        "void main() {\n"
        "    vec4 sum = vec4(0.0);\n",
        entries);
}

// Shared close of every generated fragment shader: writes the accumulated sum as the output
// colour.
const char* kFragmentTail =
    "    gl_FragColor = sum;\n"
    "}\n";

}  // namespace

GaussianBlurMonoFilter* GaussianBlurMonoFilter::create(int direction, int radius, float sigma) {
    return create_initialised_filter<GaussianBlurMonoFilter>(direction, radius, sigma);
}

// Builds the program from the radius and sigma given to the constructor.
bool GaussianBlurMonoFilter::init() { return _build_program(_radius, _sigma); }

bool GaussianBlurMonoFilter::_build_program(int radius, float sigma) {
    return init_with_shader_string(paired_blur_vertex_shader(radius, sigma), paired_blur_fragment_shader(radius, sigma));
}

int GaussianBlurMonoFilter::get_radius() const {
    std::lock_guard<std::mutex> lock(_kernel_lock);
    return _radius;
}

float GaussianBlurMonoFilter::get_sigma() const {
    std::lock_guard<std::mutex> lock(_kernel_lock);
    return _sigma;
}

void GaussianBlurMonoFilter::set_radius(int radius) {
    float sigma = 0.0f;
    {
        std::lock_guard<std::mutex> lock(_kernel_lock);
        // The lock is dropped before _change_kernel, which takes the same non-recursive mutex
        // again.
        if (radius == _radius) return;
        sigma = _sigma;
    }
    _change_kernel(radius, sigma);
}

void GaussianBlurMonoFilter::set_sigma(float sigma) {
    {
        std::lock_guard<std::mutex> lock(_kernel_lock);
        // Compared before rounding: 2.4 differs from 2.0 although both round to 2.
        if (sigma == _sigma) return;
    }
    // A sigma of 2.4 becomes 2 with radius 6; anything below 0.5 becomes 0 with radius 0, and the
    // shaders turn into a plain copy.
    const auto rounded = static_cast<float>(std::round(sigma));
    _change_kernel(gaussian_radius_for_sigma(rounded), rounded);
}

void GaussianBlurMonoFilter::_change_kernel(int radius, float sigma) {
    {
        std::lock_guard<std::mutex> lock(_kernel_lock);
        _radius = radius;
        _sigma = sigma;
        // Programs can only be made where a context is current; the render thread picks it up.
        _rebuild_pending = eglGetCurrentContext() == EGL_NO_CONTEXT;
        if (_rebuild_pending) return;
    }
    // A failed build leaves no program, and the pass copies its input on.
    _build_program(radius, sigma);
}

void GaussianBlurMonoFilter::update(long long pts) {
    int radius = 0;
    float sigma = 0.0f;
    bool rebuild = false;
    {
        std::lock_guard<std::mutex> lock(_kernel_lock);
        // Taking the flag and clearing it under the lock means a setter that runs after this point
        // sets it again for the next frame, so the request is not lost.
        std::swap(rebuild, _rebuild_pending);
        radius = _radius;
        sigma = _sigma;
    }
    if (rebuild) _build_program(radius, sigma);
    Filter::update(pts);
}

void GaussianBlurMonoFilter::draw() {
    if (!_program || !_texture_object) return;
    // Steps are in texture coordinates: for an input 720 texels wide, one horizontal step is
    // 1/720.
    double width = 1.0 / _texture_object->_width;
    double height = 1.0 / _texture_object->_height;
    // The step is one output texel along the pass's axis; a turned input exchanges the axes.
    double step_x = _direction == HORIZONTAL ? width : 0.0;
    double step_y = _direction == HORIZONTAL ? 0.0 : height;
    if (need_swap_width_height()) std::swap(step_x, step_y);
    _program->set_uniform_value("texel_width_offset", static_cast<float>(step_x));
    _program->set_uniform_value("texel_height_offset", static_cast<float>(step_y));
    Filter::draw();
}

std::string GaussianBlurMonoFilter::standard_blur_vertex_shader(int radius, float sigma) {
    if (!has_kernel(radius, sigma)) return copy_vertex_shader();
    // One coordinate per tap at offsets -radius to radius; radius 2 gives offsets -2, -1, 0, 1 and
    // 2, which is five varyings.
    std::string text = vertex_head(2 * radius + 1);
    for (int i = 0; i <= 2 * radius; ++i) {
        text += str_format("    blur_coordinates[%d] = tex_coord.xy + texel_spacing * %f;\n", i,
                           static_cast<double>(i - radius));
    }
    return text + "}\n";
}

std::string GaussianBlurMonoFilter::standard_blur_fragment_shader(int radius, float sigma) {
    if (!has_kernel(radius, sigma)) return copy_fragment_shader();
    const std::vector<float> weights = gaussian_weights(radius, sigma);
    std::string text = fragment_head(2 * radius + 1);
    for (int i = 0; i <= 2 * radius; ++i) {
        // Weights are indexed by distance from the centre because the kernel is symmetric.
        text += str_format("    sum += texture2D(color_map, blur_coordinates[%d]) * %f;\n", i,
                           static_cast<double>(weights[static_cast<size_t>(std::abs(i - radius))]));
    }
    return text + kFragmentTail;
}

std::string GaussianBlurMonoFilter::paired_blur_vertex_shader(int radius, float sigma) {
    if (!has_kernel(radius, sigma)) return copy_vertex_shader();
    // Slot 0 holds the centre, and pair j fills slots 2j+1 and 2j+2 with the samples at +offset
    // and -offset. Radius 6 gives three pairs and seven coordinates; more than seven pairs stop at
    // fifteen coordinates.
    const std::vector<GaussianTapPair> pairs = gaussian_tap_pairs(gaussian_weights(radius, sigma));
    const int varying_pairs = std::min(static_cast<int>(pairs.size()), kMaxVaryingPairs);
    std::string text = vertex_head(2 * varying_pairs + 1);
    text += "    blur_coordinates[0] = tex_coord.xy;\n";
    for (int j = 0; j < varying_pairs; ++j) {
        const auto offset = static_cast<double>(pairs[static_cast<size_t>(j)].offset);
        text += str_format("    blur_coordinates[%d] = tex_coord.xy + texel_spacing * %f;\n", 2 * j + 1, offset);
        text += str_format("    blur_coordinates[%d] = tex_coord.xy - texel_spacing * %f;\n", 2 * j + 2, offset);
    }
    return text + "}\n";
}

std::string GaussianBlurMonoFilter::paired_blur_fragment_shader(int radius, float sigma) {
    if (!has_kernel(radius, sigma)) return copy_fragment_shader();
    const std::vector<float> weights = gaussian_weights(radius, sigma);
    const std::vector<GaussianTapPair> pairs = gaussian_tap_pairs(weights);
    const int varying_pairs = std::min(static_cast<int>(pairs.size()), kMaxVaryingPairs);
    std::string text = fragment_head(2 * varying_pairs + 1);
    // The centre tap counts once and each pair counts twice, once per side, which matches how
    // gaussian_weights normalised the sum to one.
    text += str_format("    sum += texture2D(color_map, blur_coordinates[0]) * %f;\n", static_cast<double>(weights[0]));
    for (int j = 0; j < varying_pairs; ++j) {
        const auto weight = static_cast<double>(pairs[static_cast<size_t>(j)].weight);
        text += str_format("    sum += texture2D(color_map, blur_coordinates[%d]) * %f;\n", 2 * j + 1, weight);
        text += str_format("    sum += texture2D(color_map, blur_coordinates[%d]) * %f;\n", 2 * j + 2, weight);
    }
    // Pairs past the varying limit sample at offsets from the centre coordinate, computed here;
    // radius 20 gives ten pairs, seven through varyings and three in this loop.
    if (static_cast<int>(pairs.size()) > varying_pairs) {
        // Uses the fragment-stage uniforms declared highp in fragment_head, because the vertex
        // stage's local texel_spacing is not visible in this stage.
        text += "    highp vec2 texel_spacing = vec2(texel_width_offset, texel_height_offset);\n";
        for (size_t j = static_cast<size_t>(varying_pairs); j < pairs.size(); ++j) {
            const auto weight = static_cast<double>(pairs[j].weight);
            const auto offset = static_cast<double>(pairs[j].offset);
            text += str_format("    sum += texture2D(color_map, blur_coordinates[0] + texel_spacing * %f) * %f;\n",
                               offset, weight);
            text += str_format("    sum += texture2D(color_map, blur_coordinates[0] - texel_spacing * %f) * %f;\n",
                               offset, weight);
        }
    }
    return text + kFragmentTail;
}

}  // namespace ae

/*
 * Builds the single-shader stages of haze removal. The grey and dark-channel stages also set a
 * quarter texture scale; the erode, guided and merge stages look up their uniform locations in
 * init and push their member values in each draw before the base draw, so init must succeed before
 * any draw.
 */
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_stages.h"

#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_shaders.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

namespace {

// A quarter on each axis: 720 x 1280 becomes 180 x 320, the size the shaders' fixed texel steps
// assume.
constexpr float kQuarter = 0.25f;

// When the shader fails, the texture scale is left unset and the stage reports failure.
bool init_quarter_stage(Filter& stage, const char* fragment) {
    if (!stage.init_with_fragment_shader_string(fragment, 1)) return false;
    stage.set_texture_scale(kQuarter, kQuarter);
    return true;
}

}  // namespace

GrayFilter* GrayFilter::create() { return create_initialised_filter<GrayFilter>(); }

bool GrayFilter::init() { return init_quarter_stage(*this, haze_gray_fragment_shader()); }

MinPipeFilter* MinPipeFilter::create() { return create_initialised_filter<MinPipeFilter>(); }

bool MinPipeFilter::init() { return init_quarter_stage(*this, haze_min_fragment_shader()); }

ErodeFilter* ErodeFilter::create() { return create_initialised_filter<ErodeFilter>(); }

// Sets no texture scale of its own, unlike the grey and dark-channel stages.
bool ErodeFilter::init() {
    if (!init_with_fragment_shader_string(haze_erode_fragment_shader(), 1)) return false;
    _window_size_location = _program->get_uniform_location("winsize");
    _atom_location = _program->get_uniform_location("atom");
    return true;
}

void ErodeFilter::draw() {
    // A window of 5 gives half_size 2, so offsets -2..2 around the pixel; with atom 1 the result
    // stays within 0.05..1.
    _program->set_uniform_value(_window_size_location, _window_size);
    _program->set_uniform_value(_atom_location, _atom);
    Filter::draw();
}

GuidedFinalFilter* GuidedFinalFilter::create() { return create_initialised_filter<GuidedFinalFilter>(); }

bool GuidedFinalFilter::init() {
    // Input 0 is the grey guide, input 1 the eroded transmission.
    if (!init_with_fragment_shader_string(haze_guided_fragment_shader(), 2)) return false;
    _window_radius_location = _program->get_uniform_location("winsize");
    return true;
}

void GuidedFinalFilter::draw() {
    // Radius 5 walks an 11 x 11 window, 121 samples, within the shader's limit of 8.
    _program->set_uniform_value(_window_radius_location, _window_radius);
    Filter::draw();
}

GuidedFinalMergeFilter* GuidedFinalMergeFilter::create() { return create_initialised_filter<GuidedFinalMergeFilter>(); }

bool GuidedFinalMergeFilter::init() {
    if (!init_with_fragment_shader_string(haze_merge_fragment_shader(), 2)) return false;
    _atom_location = _program->get_uniform_location("atom");
    _atom2_location = _program->get_uniform_location("atom2");
    return true;
}

void GuidedFinalMergeFilter::draw() {
    // With the default atom 0 the output equals the input image.
    _program->set_uniform_value(_atom_location, _atom);
    _program->set_uniform_value(_atom2_location, _atom2);
    Filter::draw();
}

}  // namespace ae

/*
 * Builds the two-pass blur as a filter group. Init creates a horizontal and a vertical pass from
 * the constructor's radius and sigma, feeds the horizontal output into the vertical pass, and adds
 * only the horizontal pass to the group. The registered properties forward their values to the
 * passes, and the destructor releases both passes.
 */
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"

#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_mono_filter.h"

namespace ae {

GaussianBlurFilter* GaussianBlurFilter::create(int radius, float sigma) {
    return create_initialised_filter<GaussianBlurFilter>(radius, sigma);
}

GaussianBlurFilter::~GaussianBlurFilter() {
    if (_horizontal) _horizontal->release();
    if (_vertical) _vertical->release();
}

bool GaussianBlurFilter::init() {
    if (!FilterGroup::init()) return false;
    _horizontal = GaussianBlurMonoFilter::create(GaussianBlurMonoFilter::HORIZONTAL, _initial_radius, _initial_sigma);
    _vertical = GaussianBlurMonoFilter::create(GaussianBlurMonoFilter::VERTICAL, _initial_radius, _initial_sigma);
    // Half a blur would be a wrong picture, not a degraded one.
    if (!_horizontal || !_vertical) return false;
    // The vertical pass joins the group only through this target link from the horizontal pass.
    _horizontal->add_target(_vertical);
    add_filter(_horizontal);
    register_property("radius", kDefaultRadius, "", [this](int& value) { set_radius(value); });
    set_property_range("radius", 0, kMaxRadius);
    register_property("sigma", kDefaultSigma, "", [this](float& value) { set_sigma(value); });
    set_property_range("sigma", 0, kMaxSigma);
    register_property("texel_scale", 1.0f, "The resolution scale factor.",
                      [this](float& value) { _horizontal->set_texture_scale(value, value); });
    set_property_range("texel_scale", kMinTexelScale, kMaxTexelScale);
    return true;
}

void GaussianBlurFilter::set_radius(int radius) {
    _horizontal->set_radius(radius);
    _vertical->set_radius(radius);
}

// Each pass rounds sigma and derives its radius from it, so this replaces any radius set earlier;
// sigma 2.4 gives both passes sigma 2 and radius 6.
void GaussianBlurFilter::set_sigma(float sigma) {
    _horizontal->set_sigma(sigma);
    _vertical->set_sigma(sigma);
}

}  // namespace ae

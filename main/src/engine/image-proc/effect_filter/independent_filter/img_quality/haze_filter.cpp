#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_filter.h"

#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_stages.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"

namespace ae {

HazeFilter* HazeFilter::create() { return create_initialised_filter<HazeFilter>(); }

HazeFilter::~HazeFilter() {
    Filter* stages[] = {_gray, _min, _erode, _guided, _blur, _merge};
    for (Filter* stage : stages) {
        if (stage) stage->release();
    }
}

bool HazeFilter::init() {
    if (!FilterGroup::init()) return false;
    _gray = GrayFilter::create();
    _min = MinPipeFilter::create();
    _erode = ErodeFilter::create();
    _guided = GuidedFinalFilter::create();
    _blur = GaussianBlurFilter::create(kBlurRadius, kBlurSigma);
    _merge = GuidedFinalMergeFilter::create();
    if (!_gray || !_min || !_erode || !_guided || !_blur || !_merge) return false;
    // The transmission is smooth: blurring it at a quarter of the guided stage's size costs
    // little and loses nothing.
    _blur->get_property_helper()->set_property("texel_scale", 0.25f);
    // Children before any wiring, so the group's frame is input 0 of each and the merge stage
    // takes the transmission as its input 1; added last, the merge stage is the group's
    // terminal filter.
    add_filter(_gray);
    add_filter(_min);
    add_filter(_merge);
    _gray->add_target(_guided);
    _min->add_target(_erode);
    _erode->add_target(_guided);
    _guided->add_target(_blur);
    _blur->add_target(_merge);
    set_atom(_merge->atom());
    return true;
}

void HazeFilter::set_atom(float value) {
    _merge->set_atom(value);
    set_is_enable(value > 0.0f ? 1 : 0);
}

void HazeFilter::set_blend(float value) { _merge->set_blend(value); }

}  // namespace ae

// Haze removal as one filter: the dark channel at a quarter of the frame's width and height gives a
// transmission estimate, which the grey image refines, a Gaussian blur softens, and the merge stage
// divides the full-size frame by. Off until an atom weight above 0 is set. Render thread only.
#pragma once

#include "engine/image-proc/filter_mgr/filter_group.h"

namespace ae {

class GrayFilter;
class MinPipeFilter;
class ErodeFilter;
class GuidedFinalFilter;
class GaussianBlurFilter;
class GuidedFinalMergeFilter;

class HazeFilter : public FilterGroup {
public:
    static constexpr int kBlurRadius = 4;
    static constexpr float kBlurSigma = 2.0f;

    // Null when the allocation fails or any stage cannot be built: a graph with a gap would hand
    // the merge stage no transmission.
    static HazeFilter* create();
    ~HazeFilter() override;
    bool init() override;

    // The weight of the dehazed frame against the input frame; the filter is on exactly while it
    // is above 0.
    void set_atom(float value);
    // Subtracted from the frame and added to the transmission.
    void set_blend(float value);

    GrayFilter* gray_stage() const { return _gray; }
    MinPipeFilter* min_stage() const { return _min; }
    ErodeFilter* erode_stage() const { return _erode; }
    GuidedFinalFilter* guided_stage() const { return _guided; }
    GaussianBlurFilter* blur_stage() const { return _blur; }
    GuidedFinalMergeFilter* merge_stage() const { return _merge; }

private:
    HazeFilter() = default;
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    GrayFilter* _gray = nullptr;
    MinPipeFilter* _min = nullptr;
    ErodeFilter* _erode = nullptr;
    GuidedFinalFilter* _guided = nullptr;
    GaussianBlurFilter* _blur = nullptr;
    GuidedFinalMergeFilter* _merge = nullptr;
};

}  // namespace ae

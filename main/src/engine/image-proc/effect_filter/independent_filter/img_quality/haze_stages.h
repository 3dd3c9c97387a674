// The stages of haze removal. The grey and dark-channel stages draw at a quarter of their input's
// width and height, where the erode and guided windows are cheap; the merge stage divides the
// full-size image by the refined transmission. Render thread only.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

// (r + g + b) / 3 in every colour channel: the guide of the guided stage.
class GrayFilter : public Filter {
public:
    static GrayFilter* create();
    bool init();
};

// min(r, g, b) in every colour channel: the dark channel.
class MinPipeFilter : public Filter {
public:
    static MinPipeFilter* create();
    bool init();
};

// The transmission estimate 1 - 0.95 * (darkest of a 5 x 5 window) / atmospheric light.
class ErodeFilter : public Filter {
public:
    static ErodeFilter* create();
    bool init();
    void draw() override;
    float atom() const { return _atom; }

private:
    // The atmospheric light taken as white, which keeps the estimate within 0.05..1.
    float _atom = 1.0f;
    int _window_size = 5;
    int _window_size_location = -1;
    int _atom_location = -1;
};

// The transmission (input 1) refined along the edges of the grey image (input 0), at least 0.2.
class GuidedFinalFilter : public Filter {
public:
    static GuidedFinalFilter* create();
    bool init();
    void draw() override;

private:
    int _window_radius = 5;
    int _window_radius_location = -1;
};

// The image (input 0) over its transmission (input 1), mixed with the image by the atom weight.
class GuidedFinalMergeFilter : public Filter {
public:
    static GuidedFinalMergeFilter* create();
    bool init();
    void draw() override;
    // The weight of the dehazed image against the input image.
    void set_atom(float value) { _atom = value; }
    // Taken from the image and added to the transmission.
    void set_blend(float value) { _atom2 = value; }
    float atom() const { return _atom; }

private:
    float _atom = 0.0f;
    float _atom2 = 0.0f;
    int _atom_location = -1;
    int _atom2_location = -1;
};

}  // namespace ae

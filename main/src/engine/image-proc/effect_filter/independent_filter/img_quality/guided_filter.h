// The coefficients of a skin-aware guided filter, one pass on a down-scaled frame: per pixel, b in
// rgb and a in alpha, so that a later full-size pass rebuilds the smoothed colour as
// a * colour + b. Green is the guide; pixels that do not look like skin keep a = 1, b = 0.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

class GuidedFilter : public Filter {
public:
    // The single-pass coefficients.
    static constexpr int kSinglePass = 2;
    // The widest window radius the program walks; larger radii are drawn with this one.
    static constexpr int kMaxWinsize = 8;

    // Null when the program set-up fails, or for a mode other than the single pass: no stage of
    // the engine asks for another, and a filter that silently drew nothing would hide the mistake.
    static GuidedFilter* create(int mode);

    bool init();
    // Kept in 0..1.
    void set_smooth(float value);
    float get_smooth() const { return _smooth; }
    // A negative radius gives the default 2.
    void set_winsize(int value);
    int get_winsize() const { return _winsize; }

    void draw() override;

    GuidedFilter() = default;
    ~GuidedFilter() override = default;

private:
    float _smooth = 0.0f;
    int _winsize = 2;
    int _smooth_location = -1;
    int _pixel_width_location = -1;
    int _pixel_height_location = -1;
    int _winsize_location = -1;
};

}  // namespace ae

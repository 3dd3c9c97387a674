// The separable Gaussian blur: a horizontal pass feeding a vertical one. Properties "radius" and
// "sigma" reach both passes; "texel_scale" shrinks the horizontal pass's output, so the vertical
// pass and the group work at the reduced size and the blur widens in input pixels.
#pragma once

#include "engine/image-proc/filter_mgr/filter_group.h"

namespace ae {

class GaussianBlurMonoFilter;

class GaussianBlurFilter : public FilterGroup {
public:
    static constexpr int kDefaultRadius = 4;
    static constexpr float kDefaultSigma = 2.0f;
    // Sane ranges of the properties. Beyond radius 64 a pass samples more than 65 texels a pixel;
    // a sigma above 32 asks for such a radius, and from about 103 the kernel formula has no root.
    static constexpr int kMaxRadius = 64;
    static constexpr float kMaxSigma = 32.0f;
    // The horizontal pass renders at the input size times the scale.
    static constexpr float kMinTexelScale = 1.0f / 64.0f;
    static constexpr float kMaxTexelScale = 4.0f;

    // Null when the allocation fails or a pass cannot be built.
    static GaussianBlurFilter* create(int radius, float sigma);
    ~GaussianBlurFilter() override;

    bool init() override;
    void set_radius(int radius);
    void set_sigma(float sigma);
    GaussianBlurMonoFilter* get_horizontal_pass() const { return _horizontal; }
    GaussianBlurMonoFilter* get_vertical_pass() const { return _vertical; }

private:
    GaussianBlurFilter(int radius, float sigma) : _initial_radius(radius), _initial_sigma(sigma) {}
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    int _initial_radius;
    float _initial_sigma;
    GaussianBlurMonoFilter* _horizontal = nullptr;
    GaussianBlurMonoFilter* _vertical = nullptr;
};

}  // namespace ae

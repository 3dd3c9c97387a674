// The numbers behind the separable Gaussian blur: the radius a sigma needs, the normalised
// weights of one half of the symmetric kernel, and the merging of neighbouring taps into single
// bilinear samples. Pure arithmetic, shared by the shader generators and their tests.
#pragma once

#include <vector>

namespace ae {

// The distance at which the unnormalised weight falls below 1/256, raised to even; 0 below 1.
int gaussian_radius_for_sigma(float sigma);

// w_0 ... w_radius, normalised so that the 2·radius + 1 taps of the whole kernel sum to one.
// Empty for a radius below 1 or a sigma not above 0.
std::vector<float> gaussian_weights(int radius, float sigma);

// Taps 2j+1 and 2j+2 merged: one sample of weight `weight` at `offset` texels from the centre.
struct GaussianTapPair {
    float weight;
    float offset;
};

// ceil(radius / 2) pairs. For an odd radius the last pair's second tap lies beyond the kernel and
// weighs nothing, so that sample sits on tap `radius` exactly.
std::vector<GaussianTapPair> gaussian_tap_pairs(const std::vector<float>& weights);

}  // namespace ae

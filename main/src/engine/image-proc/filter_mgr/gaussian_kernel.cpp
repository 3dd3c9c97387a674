/*
 * Computes the kernel numbers with double-precision intermediates: the radius needed for a sigma,
 * the normalised half-kernel weights, and the merging of tap pairs into single offset samples.
 */
#include "engine/image-proc/filter_mgr/gaussian_kernel.h"

#include <cmath>

namespace ae {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The weight below which a tap cannot change an 8-bit channel.
constexpr double kNegligibleWeight = 0.00390625;

}  // namespace

int gaussian_radius_for_sigma(float sigma) {
    const double s = sigma;
    if (s < 1.0) return 0;
    // Solves exp(-r²/2s²)/sqrt(2πs²) = 1/256 for r; sigma 2 gives about 5.6, which is floored to
    // 5.
    const auto radius = static_cast<int>(std::floor(std::sqrt(-2.0 * s * s * std::log(std::sqrt(kTwoPi * s * s) * kNegligibleWeight))));
    // An odd radius is raised by one, so sigma 2 ends at radius 6.
    return radius + radius % 2;
}

std::vector<float> gaussian_weights(int radius, float sigma) {
    std::vector<float> weights;
    if (radius < 1 || !(sigma > 0.0f)) return weights;
    const double s = sigma;
    weights.reserve(static_cast<size_t>(radius) + 1);
    float sum = 0.0f;
    for (int i = 0; i <= radius; ++i) {
        const auto weight = static_cast<float>(1.0 / std::sqrt(kTwoPi * s * s) * std::exp(-(i * i) / (2.0 * s * s)));
        weights.push_back(weight);
        sum = static_cast<float>(static_cast<double>(sum) + (i == 0 ? 1.0 : 2.0) * weight);
    }
    for (float& weight : weights) weight /= sum;
    return weights;
}

std::vector<GaussianTapPair> gaussian_tap_pairs(const std::vector<float>& weights) {
    std::vector<GaussianTapPair> pairs;
    if (weights.size() < 2) return pairs;
    const int radius = static_cast<int>(weights.size()) - 1;
    const int count = radius / 2 + radius % 2;
    pairs.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const int first = 2 * j + 1;
        const float a = weights[first];
        const float b = first + 1 <= radius ? weights[first + 1] : 0.0f;
        const float weight = a + b;
        // Placing the sample between the two taps in proportion to their weights lets bilinear
        // filtering return a·tap1 + b·tap2. For example, a = 0.2 and b = 0.1 at taps 1 and 2 give
        // offset 1.33 and weight 0.3.
        const float offset = weight > 0.0f ? (a * first + b * (first + 1)) / weight : static_cast<float>(first);
        pairs.push_back({weight, offset});
    }
    return pairs;
}

}  // namespace ae

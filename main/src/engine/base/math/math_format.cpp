/*
 * Prints float components as comma-joined fixed-notation text and compares two component lists
 * pairwise within a fixed tolerance.
 */
#include "engine/base/math/math_format.h"

#include <cmath>
#include <cstdio>

namespace ae::math_detail {

std::string join_components(std::initializer_list<float> components) {
    std::string text;
    char number[64];
    for (float value : components) {
        if (!text.empty()) text += ',';
        std::snprintf(number, sizeof(number), "%f", static_cast<double>(value));
        text += number;
    }
    return text;
}

bool components_close(std::initializer_list<float> a, std::initializer_list<float> b) {
    // b must hold at least as many components as a; components of b beyond a's count are never
    // compared.
    auto other = b.begin();
    for (float value : a) {
        // Written as a negated "less than" so that NaN compares unequal.
        if (!(std::fabs(value - *other) < 1e-6f)) return false;
        ++other;
    }
    return true;
}

}  // namespace ae::math_detail

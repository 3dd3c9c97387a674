// Script numbers are doubles; an engine integer takes one truncated toward zero. A bare C++ cast
// is undefined when the double is out of the target's range, so out-of-range numbers saturate
// instead, and NaN gives 0.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace ae {

template <class T>
T saturating_cast(double value) {
    static_assert(std::is_integral_v<T>, "saturating_cast converts to integer types");
    if (std::isnan(value)) return 0;
    // Both limits of 32-bit types are exact doubles; for 64-bit types the upper one rounds up to
    // a power of two, which the >= still catches before the cast.
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

}  // namespace ae

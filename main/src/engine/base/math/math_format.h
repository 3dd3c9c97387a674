// Text and comparison helpers shared by the engine's vector and matrix types, so that every type
// prints and compares its components the same way.
#pragma once

#include <initializer_list>
#include <string>

namespace ae::math_detail {

// Components in fixed notation with six decimals, joined by "," and nothing else.
std::string join_components(std::initializer_list<float> components);

// True when every pair differs by strictly less than 1e-6.
bool components_close(std::initializer_list<float> a, std::initializer_list<float> b);

// The slot an out-of-range index reads and writes: always zero when read, writes are discarded.
// One per thread and type, so a bad index on one thread cannot disturb another.
template <typename T>
T& discarded_slot() {
    thread_local T slot;
    slot = T();
    return slot;
}

}  // namespace ae::math_detail

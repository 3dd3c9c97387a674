// Finding the pair of keys around a time in a key list, and the blends between two key values.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>

namespace ae {

// The keys to blend and how far from `first` to `second`; first == second when no key pair
// holds the time.
struct KeySpan {
    size_t first = 0;
    size_t second = 0;
    float fraction = 0.0f;
    bool found = false;
};

// Walks from position `start` (1 is the first pair) forwards when `forward`, else backwards, to
// the first pair whose times hold `time`. Without one it answers the last key after a forward
// walk and the first after a backward one. `count` must be at least 1. Pairs of one time give
// fraction 0 rather than a division by zero.
template <class Key>
KeySpan find_key_span(const Key* keys, size_t count, size_t start, float time, bool forward) {
    size_t i = start;
    while (i >= 1 && i < count) {
        const float t0 = keys[i - 1].time;
        const float t1 = keys[i].time;
        if (t0 <= time && time <= t1) {
            const float span = t1 - t0;
            return KeySpan{i - 1, i, span > 0.0f ? (time - t0) / span : 0.0f, true};
        }
        i = forward ? i + 1 : i - 1;
    }
    const size_t at = i >= count ? count - 1 : 0;
    return KeySpan{at, at, 0.0f, false};
}

// Along the shorter arc; keys nearly equal are blended component-wise.
glm::quat slerp_keys(const glm::quat& a, glm::quat b, float fraction);

}  // namespace ae

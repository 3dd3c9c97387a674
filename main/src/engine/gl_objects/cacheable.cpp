#include "engine/gl_objects/cacheable.h"

#include <cstdint>

namespace ae {

// FNV-1a over the ten ints: cheap, and it spreads the small values of sizes and GL enums well
// enough for a pool of a few dozen keys.
size_t PoolKey::Hash::operator()(const PoolKey& key) const noexcept {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](int value) {
        uint32_t bits = static_cast<uint32_t>(value);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (byte * 8)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    mix(key.width);
    mix(key.height);
    for (int value : key.values) mix(value);
    return static_cast<size_t>(hash);
}

}  // namespace ae

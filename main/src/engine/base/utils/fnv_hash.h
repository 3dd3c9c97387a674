// 64-bit FNV-1a hash of a text. Word lists (configuration values, key-value coding keys, orientation
// names) are dispatched by it in a switch, so it is constexpr and can label case branches.
#pragma once

#include <cstdint>
#include <string_view>

namespace ae {

constexpr uint64_t fnv1a_64(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace ae

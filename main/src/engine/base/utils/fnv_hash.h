// FNV hashes of a text. Word lists (configuration values, key-value coding keys, orientation names)
// are dispatched by the 64-bit FNV-1a hash in a switch, so it is constexpr and can label case
// branches. Model files name their vertex attributes and records by the 32-bit FNV-1 hash.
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

// FNV-1 (multiply, then XOR), not FNV-1a: model records compare names by this value.
constexpr uint32_t fnv1_32(std::string_view text) {
    uint32_t hash = 0x811c9dc5u;
    for (char c : text) {
        hash *= 16777619u;
        hash ^= static_cast<uint8_t>(c);
    }
    return hash;
}

}  // namespace ae

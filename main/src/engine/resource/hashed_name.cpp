#include "engine/resource/hashed_name.h"

#include <cstring>

namespace ae {

namespace {

constexpr uint32_t k_c1 = 0xcc9e2d51u;
constexpr uint32_t k_c2 = 0x1b873593u;

uint32_t rotl(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

uint32_t scramble(uint32_t k) { return rotl(k * k_c1, 15) * k_c2; }

}  // namespace

uint32_t HashedName::compute(const void* data, size_t length, uint32_t seed) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto n = static_cast<uint32_t>(length);
    uint32_t h = seed;
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t* b = bytes + i * 4;
        const uint32_t k = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        h = rotl(h ^ scramble(k), 13) * 5 + 0xe6546b64u;
    }
    // Tail bytes are read unsigned: a sign-extended 0x80 would change every name with such a byte.
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1: k ^= tail[0]; h ^= scramble(k);
    }
    // The last two steps are swapped against the published finaliser; stored hashes depend on it.
    h ^= n;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h ^= h >> 16;
    h *= 0xc2b2ae35u;
    return h;
}

HashedName::HashedName(const char* name) : text(name ? name : "") {
    hash = compute(text.data(), text.size());
}

HashedName::HashedName(unsigned seed, const char* name)
    : hash(compute(name ? name : "", name ? std::strlen(name) : 0, seed)) {}

HashedName resolve_hashed_name(const char* text, const HashedName& key) {
    return key.is_set() ? key : HashedName(text);
}

}  // namespace ae

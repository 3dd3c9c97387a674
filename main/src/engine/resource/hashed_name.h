// A name paired with a 32-bit hash of its bytes. Tables keyed by names compare the hash alone, so a
// per-draw lookup costs one integer comparison; the text is kept for messages only. Stored data and
// precomputed constants depend on the exact hash, so its finaliser must not be "corrected".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ae {

struct HashedName {
    static constexpr uint32_t k_unset = 0xFFFFFFFFu;

    std::string text;
    uint32_t hash = k_unset;

    HashedName() = default;
    // Hashes the bytes of `text` up to its terminating zero (null reads as empty).
    HashedName(const char* text);  // NOLINT(google-explicit-constructor): names are written as literals
    // Only the hash of `text` under `seed`; the text is not kept.
    HashedName(unsigned seed, const char* text);

    bool is_set() const { return hash != k_unset; }
    bool operator==(const HashedName& other) const { return hash == other.hash; }
    bool operator!=(const HashedName& other) const { return hash != other.hash; }

    static uint32_t compute(const void* data, size_t length, uint32_t seed = 0);
};

// A name-or-key argument: the given key when it holds a hash, otherwise the key of `text`.
HashedName resolve_hashed_name(const char* text, const HashedName& key);

}  // namespace ae

template <>
struct std::hash<ae::HashedName> {
    size_t operator()(const ae::HashedName& name) const noexcept { return name.hash; }
};

// A model's names (attribute semantics, node, material and texture names) with their hash, so that
// records looked up by name compare one word instead of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/utils/fnv_hash.h"

namespace pvr {

class HashedString {
public:
    HashedString() : _hash(ae::fnv1_32("")) {}
    HashedString(std::string_view text) : _text(text), _hash(ae::fnv1_32(text)) {}  // NOLINT: names convert freely
    HashedString(const char* text) : HashedString(std::string_view(text)) {}         // NOLINT
    HashedString(const std::string& text) : HashedString(std::string_view(text)) {}  // NOLINT

    const std::string& str() const { return _text; }
    uint32_t hash() const { return _hash; }
    bool operator==(const HashedString& other) const { return _hash == other._hash; }
    bool operator!=(const HashedString& other) const { return _hash != other._hash; }

private:
    std::string _text;
    uint32_t _hash;
};

}  // namespace pvr

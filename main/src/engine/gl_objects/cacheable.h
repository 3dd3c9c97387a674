// Base of the pooled GL object kinds: a size and an attribute record that together name the pool.
#pragma once

#include <array>
#include <string>
#include <cstddef>

#include "engine/gl_objects/ref.h"

namespace ae {

// What tells pool entries apart: the size and the attribute values of one kind. It is a plain
// value built on the stack, because a pool makes one on every fetch and every return; text keys
// cost an allocation and a formatting pass each time, which showed on every frame.
struct PoolKey {
    // The longest attribute record (a texture's) has eight values; shorter ones leave the rest 0,
    // which cannot make two keys of one kind meet because a kind always fills the same slots.
    using Values = std::array<int, 8>;

    int width = 0;
    int height = 0;
    Values values{};

    bool operator==(const PoolKey& other) const {
        return width == other.width && height == other.height && values == other.values;
    }
    bool operator!=(const PoolKey& other) const { return !(*this == other); }

    struct Hash {
        size_t operator()(const PoolKey& key) const noexcept;
    };
};

class Cacheable : public virtual Ref {
public:
    // A few ints per kind, copied by value.
    struct Attributes {
        // The record's values in a fixed order; unique per combination of the values that matter
        // for pooling.
        virtual PoolKey::Values _get_hash() const = 0;

    protected:
        ~Attributes() = default;
    };

    virtual bool need_be_cached() { return true; }
    // The object's own copy of the record it was made with.
    virtual Attributes* get_attributes() const = 0;
    ~Cacheable() override = default;

    // Read by loaders and sources in other parts of the engine, and written by some.
    int _width = 0;
    int _height = 0;

    // Objects share a pool entry only when size and attribute values all match.
    static PoolKey pool_key(int width, int height, const Attributes& attributes) {
        return {width, height, attributes._get_hash()};
    }
};

}  // namespace ae

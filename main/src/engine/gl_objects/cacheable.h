// Base of the pooled GL object kinds: a size and an attribute record that together name the pool.
#pragma once

#include <string>

#include "engine/gl_objects/ref.h"

namespace ae {

class Cacheable : public virtual Ref {
public:
    // A few ints per kind, copied by value; the hash text is unique per combination of values.
    struct Attributes {
        virtual std::string _get_hash() const = 0;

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

    // "<width>x<height>-<hash>": objects share a pool entry only when all three match.
    static std::string pool_key(int width, int height, const Attributes& attributes);
};

}  // namespace ae

// A pooled GL renderbuffer with its storage, made at construction.
#pragma once

#include <string>

#include "engine/gl_objects/cacheable.h"

namespace ae {

class RenderbufferObject : public Cacheable {
public:
    struct Attributes final : Cacheable::Attributes {
        int internal_format = 0x81A5;  // GL_DEPTH_COMPONENT16
        int attachment = 0x8D00;       // GL_DEPTH_ATTACHMENT
        PoolKey::Values _get_hash() const override;
    };
    // Used when the constructor is given a null record.
    static const Attributes _s_default_renderbuffer_attributes;
    // Marks that no GL name is held; the destructor then deletes nothing.
    static constexpr unsigned k_no_renderbuffer = static_cast<unsigned>(-1);

    RenderbufferObject(int width, int height, Attributes* attributes);
    ~RenderbufferObject() override;
    RenderbufferObject(const RenderbufferObject&) = delete;
    RenderbufferObject& operator=(const RenderbufferObject&) = delete;

    static RenderbufferObject* create(int width, int height, Cacheable::Attributes* attributes);

    using Ref::release;
    // true: at count 0 the object goes to the render context's renderbuffer pool, or is deleted
    // when there is none. false: plain Ref release.
    void release(bool to_pool);

    unsigned get_renderbuffer_id() const { return _renderbuffer_id; }
    const Attributes& attributes() const { return *_attributes; }
    Cacheable::Attributes* get_attributes() const override { return _attributes; }

protected:
    void _generate_renderbuffer();

private:
    unsigned _renderbuffer_id = k_no_renderbuffer;
    // Owned copy, deleted in the destructor; copying the object is disallowed, so the copy is
    // never freed twice.
    Attributes* _attributes;
};

}  // namespace ae

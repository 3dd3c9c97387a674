// A pooled GL framebuffer with one colour texture and optionally one renderbuffer. Its size is that
// of its colour texture, so every framebuffer shares one pool key.
#pragma once

#include <string>

#include "engine/gl_objects/cacheable.h"

namespace ae {

class TextureObject;
class RenderbufferObject;

class FramebufferObject : public Cacheable {
public:
    struct Attributes final : Cacheable::Attributes {
        int pool_tag = 0;  // only separates pools
        PoolKey::Values _get_hash() const override;
    };
    static const Attributes _s_default_framebuffer_attributes;
    static constexpr unsigned k_no_framebuffer = static_cast<unsigned>(-1);

    // The size is ignored; the GL framebuffer is made at once.
    FramebufferObject(int width, int height, Attributes* attributes);
    ~FramebufferObject() override;
    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;

    static FramebufferObject* create(int width, int height, Cacheable::Attributes* attributes);

    using Ref::release;
    void release(bool to_pool);

    // Attaches the texture as colour attachment 0 unless it is already attached (the texture is not
    // retained); leaves the framebuffer bound.
    void bind_texture(TextureObject* texture);
    void bind_renderbuffer(RenderbufferObject* renderbuffer);
    // Binds the framebuffer with a viewport of its texture's size, or the default framebuffer when
    // it has no texture.
    void active();
    void inactive();

    unsigned get_framebuffer_id() const { return _framebuffer_id; }
    TextureObject* get_texture_object() const { return _texture; }
    RenderbufferObject* get_renderbuffer_object() const { return _renderbuffer; }

    Cacheable::Attributes* get_attributes() const override { return _attributes; }

protected:
    void _generate_framebuffer();

private:
    unsigned _framebuffer_id = k_no_framebuffer;
    Attributes* _attributes;
    TextureObject* _texture = nullptr;
    RenderbufferObject* _renderbuffer = nullptr;
};

}  // namespace ae

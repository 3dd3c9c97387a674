// A pooled GL texture: made lazily on first use, optionally fed from CPU pixels, or wrapping a
// texture made elsewhere (which it never deletes and which is never pooled).
#pragma once

#include <mutex>
#include <string>

#include "engine/gl_objects/cacheable.h"

namespace ae {

class TextureObject : public Cacheable {
public:
    struct Attributes final : Cacheable::Attributes {
        int min_filter = 0x2601;       // GL_LINEAR
        int mag_filter = 0x2601;       // GL_LINEAR
        int wrap_s = 0x812F;           // GL_CLAMP_TO_EDGE
        int wrap_t = 0x812F;           // GL_CLAMP_TO_EDGE
        int internal_format = 0x1908;  // GL_RGBA
        int format = 0x1908;           // GL_RGBA
        int type = 0x1401;             // GL_UNSIGNED_BYTE
        int target = 0x0DE1;           // GL_TEXTURE_2D
        PoolKey::Values _get_hash() const override;
    };
    static const Attributes _s_default_texture_attributes;
    static constexpr unsigned k_no_texture = static_cast<unsigned>(-1);

    // The bool is unused and kept for callers' sake. No GL call.
    TextureObject(int width, int height, bool, Attributes* attributes);
    ~TextureObject() override;
    TextureObject(const TextureObject&) = delete;
    TextureObject& operator=(const TextureObject&) = delete;

    static TextureObject* create(int width, int height, Cacheable::Attributes* attributes);

    using Ref::release;
    // true: at count 0 the texture goes back to the render context's pool (only if it owns its GL
    // texture; otherwise it is deleted). false: plain release.
    void release(bool to_pool);

    // The GL name, made first when needed, with pending pixels uploaded. GL thread only.
    unsigned get_texture();
    // Wraps a texture made elsewhere; a texture this object owned is deleted first.
    void set_texture(unsigned texture_id, int width, int height, int target);
    // Keeps a copy for the next get_texture(); may run on any thread. Only the newest copy survives.
    void upload_pixels(unsigned char* pixels);
    // Bytes of the copy waiting for the next get_texture(), 0 when none.
    size_t pending_pixels_length();

    long long get_timestamp() const { return _timestamp; }
    void set_timestamp(long long timestamp) { _timestamp = timestamp; }

    bool need_be_cached() override { return _owns_texture; }
    Cacheable::Attributes* get_attributes() const override { return _attributes; }
    // The object's own record, for callers that read its fields.
    const Attributes& attributes() const { return *_attributes; }

    // Loaders set it after changing _width or _height of an existing texture.
    bool _size_changed = false;

protected:
    void _generate_texture();
    void _destroy_texture();

private:
    bool _owns_texture = false;
    Attributes* _attributes;
    unsigned _texture_id = k_no_texture;
    unsigned char* _pending_pixels = nullptr;
    // The size the pending copy was made for, so an upload never reads beyond it.
    int _pending_width = 0;
    int _pending_height = 0;
    std::mutex _pixels_mutex;
    long long _timestamp = 0;
};

}  // namespace ae

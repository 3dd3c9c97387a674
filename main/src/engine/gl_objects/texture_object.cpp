/*
 * Holds a GL texture whose name is made lazily: the constructor makes no GL call, and
 * get_texture() generates the texture on first use or remakes it after a size change. It then
 * uploads any pixels that upload_pixels() copied, possibly from another thread, under the mutex.
 * set_texture() wraps a name made elsewhere; that name is neither deleted nor pooled, because
 * _owns_texture is false until _generate_texture() runs. At count 0 an owning texture goes back to
 * the render context's texture pool.
 */
#include "engine/gl_objects/texture_object.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "engine/gl_objects/render_pool.h"

namespace ae {

namespace {

// Channels per texel for the unsized formats; any other format gives 0, which makes
// bytes_per_texel 0 for byte, half-float and float types.
int components_of(int format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
            return 3;
        case GL_RGBA:
            return 4;
        default:
            return 0;
    }
}

// 0 for a format or type this object cannot size: such pixels are not kept, so an upload never
// reads beyond the copy.
int bytes_per_texel(int format, int type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return components_of(format);
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return 2;
        case GL_HALF_FLOAT_OES:
            return components_of(format) * 2;
        case GL_FLOAT:
            return components_of(format) * 4;
        default:
            return 0;
    }
}

}  // namespace

const TextureObject::Attributes TextureObject::_s_default_texture_attributes;

PoolKey::Values TextureObject::Attributes::_get_hash() const {
    return {min_filter, mag_filter, wrap_s, wrap_t, internal_format, format, type, target};
}

TextureObject::TextureObject(int width, int height, bool, Attributes* attributes)
    : _attributes(new Attributes(attributes ? *attributes : _s_default_texture_attributes)) {
    _width = width;
    _height = height;
}

TextureObject::~TextureObject() {
    delete _attributes;
    // A wrapped texture is left to its maker. The pending copy is freed under the same mutex that
    // upload_pixels() holds.
    if (_texture_id != k_no_texture && _owns_texture) glDeleteTextures(1, &_texture_id);
    _texture_id = k_no_texture;
    std::lock_guard<std::mutex> lock(_pixels_mutex);
    std::free(_pending_pixels);
    _pending_pixels = nullptr;
}

TextureObject* TextureObject::create(int width, int height, Cacheable::Attributes* attributes) {
    return new TextureObject(width, height, false, static_cast<Attributes*>(attributes));
}

void TextureObject::release(bool to_pool) {
    // An object wrapping another's texture is released plainly, so at count 0 it is deleted rather
    // than pooled.
    if (!to_pool || !_owns_texture) return Ref::release();
    if (--_reference_count == 0) return_to_render_pool(this, &RenderPools::textures);
}

// A first call generates the texture; a set _size_changed deletes an owned texture and makes a new
// one at the current size. Any pending copy is then uploaded into the target and freed, and the
// caller's unpack alignment is restored afterwards.
unsigned TextureObject::get_texture() {
    if (_texture_id == k_no_texture) {
        _generate_texture();
        _size_changed = false;
    } else if (_size_changed) {
        _destroy_texture();
        _texture_id = k_no_texture;
        _generate_texture();
        _size_changed = false;
    }
    std::lock_guard<std::mutex> lock(_pixels_mutex);
    if (_pending_pixels) {
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        // The copy is tightly packed; rows of odd byte length would otherwise be read padded.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(_attributes->target, _texture_id);
        glTexSubImage2D(_attributes->target, 0, 0, 0, _pending_width, _pending_height, _attributes->format,
                        _attributes->type, _pending_pixels);
        glBindTexture(_attributes->target, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        std::free(_pending_pixels);
        _pending_pixels = nullptr;
    }
    return _texture_id;
}

void TextureObject::set_texture(unsigned texture_id, int width, int height, int target) {
    _destroy_texture();
    _texture_id = texture_id;
    _width = width;
    _height = height;
    _attributes->target = target;
}

void TextureObject::upload_pixels(unsigned char* pixels) {
    if (!pixels) return;
    const int texel = bytes_per_texel(_attributes->format, _attributes->type);
    if (texel <= 0 || _width <= 0 || _height <= 0) return;
    // Example: 640x480 RGBA bytes gives 640*480*4 = 1,228,800 bytes. Widening to size_t first
    // keeps the product out of int range.
    const size_t length = static_cast<size_t>(_width) * _height * texel;
    std::lock_guard<std::mutex> lock(_pixels_mutex);
    // Any earlier copy not yet uploaded is dropped. If malloc fails the pointer stays null, so
    // nothing is pending.
    std::free(_pending_pixels);
    _pending_pixels = static_cast<unsigned char*>(std::malloc(length));
    if (!_pending_pixels) return;
    std::memcpy(_pending_pixels, pixels, length);
    // The size is recorded now, so a later change to _width or _height does not change how much
    // get_texture() reads.
    _pending_width = _width;
    _pending_height = _height;
}

size_t TextureObject::pending_pixels_length() {
    std::lock_guard<std::mutex> lock(_pixels_mutex);
    if (!_pending_pixels) return 0;
    return static_cast<size_t>(_pending_width) * _pending_height * bytes_per_texel(_attributes->format, _attributes->type);
}

void TextureObject::_generate_texture() {
    const GLenum target = _attributes->target;
    glGenTextures(1, &_texture_id);
    glBindTexture(target, _texture_id);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, _attributes->min_filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, _attributes->mag_filter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, _attributes->wrap_s);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, _attributes->wrap_t);
    // An external texture gets its storage from its producer.
    if (target == GL_TEXTURE_2D) {
        glTexImage2D(target, 0, _attributes->internal_format, _width, _height, 0, _attributes->format,
                     _attributes->type, nullptr);
    }
    glBindTexture(target, 0);
    // From here on, the destructor and _destroy_texture delete the name, and release(true) may
    // pool the object.
    _owns_texture = true;
}

void TextureObject::_destroy_texture() {
    if (_texture_id == k_no_texture || !_owns_texture) return;
    glDeleteTextures(1, &_texture_id);
    _owns_texture = false;
    _texture_id = k_no_texture;
}

}  // namespace ae

/*
 * Draws a TargetView frame into a texture given by the caller. It holds a reference on that
 * texture and takes its size as the output size.
 */
#include "engine/filter_framework/target_texture.h"

#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

TargetTexture::TargetTexture(FillMode fill_mode, TextureObject* texture) : TargetView(fill_mode) {
    set_texture_object(texture);
}

TargetTexture::~TargetTexture() {
    if (_texture_object) _texture_object->release(true);
    _texture_object = nullptr;
}

void TargetTexture::set_texture_object(TextureObject* texture) {
    // Retain before release keeps the texture alive when the same object is set again.
    if (texture) texture->retain();
    if (_texture_object) _texture_object->release(true);
    _texture_object = texture;
}

void TargetTexture::prepare_framebuffer() {
    if (_texture_object) on_size_changed(_texture_object->_width, _texture_object->_height);
}

void TargetTexture::update(long long pts) {
    if (!_texture_object) return;
    FramebufferObject* framebuffer = fetch_pooled_framebuffer(_texture_object);
    // The base update calls prepare_framebuffer, which is overridden here to set only the size, so
    // the pooled framebuffer stays bound for the draw.
    TargetView::update(pts);
    return_pooled_framebuffer(framebuffer);
}

}  // namespace ae

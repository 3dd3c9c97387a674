/*
 * Wraps one GL framebuffer name, generated at construction and deleted with the object, and
 * attaches a colour texture and a renderbuffer at the attachment that the renderbuffer's
 * attributes name. bind_texture and bind_renderbuffer remember the last object they attached, so
 * repeated binds make no GL calls, and active uses the remembered texture's size for the viewport.
 * With to_pool, release files the object in the context's framebuffer pool instead of deleting it.
 */
#include "engine/gl_objects/framebuffer_object.h"

#include <GLES2/gl2.h>

#include "engine/gl_objects/render_pool.h"
#include "engine/gl_objects/renderbuffer_object.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

const FramebufferObject::Attributes FramebufferObject::_s_default_framebuffer_attributes;

// _width and _height stay 0 because the constructor ignores the size, so the key differs only by
// pool_tag.
PoolKey::Values FramebufferObject::Attributes::_get_hash() const { return {pool_tag}; }

FramebufferObject::FramebufferObject(int, int, Attributes* attributes)
    : _attributes(new Attributes(attributes ? *attributes : _s_default_framebuffer_attributes)) {
    _generate_framebuffer();
}

FramebufferObject::~FramebufferObject() {
    delete _attributes;
    // The texture and renderbuffer are not owned; only the pointers are cleared.
    _texture = nullptr;
    _renderbuffer = nullptr;
    if (_framebuffer_id != k_no_framebuffer) glDeleteFramebuffers(1, &_framebuffer_id);
}

FramebufferObject* FramebufferObject::create(int width, int height, Cacheable::Attributes* attributes) {
    return new FramebufferObject(width, height, static_cast<Attributes*>(attributes));
}

void FramebufferObject::release(bool to_pool) {
    if (!to_pool) return Ref::release();
    // At count 0 the object is filed rather than deleted, so its GL name is reused by the next
    // fetch.
    if (--_reference_count == 0) return_to_render_pool(this, &RenderPools::framebuffers);
}

void FramebufferObject::_generate_framebuffer() { glGenFramebuffers(1, &_framebuffer_id); }

void FramebufferObject::bind_texture(TextureObject* texture) {
    if (!texture || texture == _texture) return;
    _texture = texture;
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture->attributes().target, texture->get_texture(), 0);
}

void FramebufferObject::bind_renderbuffer(RenderbufferObject* renderbuffer) {
    if (!renderbuffer || renderbuffer == _renderbuffer) return;
    _renderbuffer = renderbuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer_id);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, renderbuffer->attributes().attachment, GL_RENDERBUFFER,
                              renderbuffer->get_renderbuffer_id());
}

void FramebufferObject::active() {
    if (_framebuffer_id == k_no_framebuffer || !_texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer_id);
    glViewport(0, 0, _texture->_width, _texture->_height);
}

void FramebufferObject::inactive() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

}  // namespace ae

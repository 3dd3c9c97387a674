/*
 * Makes a GL renderbuffer whose storage is sized at construction from a copied attribute record.
 * On the last release it is either filed in the render context's renderbuffer pool or deleted, and
 * deleting it frees the GL name.
 */
#include "engine/gl_objects/renderbuffer_object.h"

#include <GLES2/gl2.h>

#include "engine/gl_objects/render_pool.h"

namespace ae {

const RenderbufferObject::Attributes RenderbufferObject::_s_default_renderbuffer_attributes;

// Only the internal format and attachment enter the key; width and height are not part of it.
PoolKey::Values RenderbufferObject::Attributes::_get_hash() const { return {internal_format, attachment}; }

RenderbufferObject::RenderbufferObject(int width, int height, Attributes* attributes)
    : _attributes(new Attributes(attributes ? *attributes : _s_default_renderbuffer_attributes)) {
    _width = width;
    _height = height;
    _generate_renderbuffer();
}

RenderbufferObject::~RenderbufferObject() {
    delete _attributes;
    if (_renderbuffer_id != k_no_renderbuffer) glDeleteRenderbuffers(1, &_renderbuffer_id);
}

// A null record yields the defaults. Otherwise its format and attachment are copied into a local,
// which the constructor copies again before the local goes out of scope.
RenderbufferObject* RenderbufferObject::create(int width, int height, Cacheable::Attributes* attributes) {
    auto* record = static_cast<Attributes*>(attributes);
    Attributes local;
    if (record) {
        local.internal_format = record->internal_format;
        local.attachment = record->attachment;
    }
    return new RenderbufferObject(width, height, &local);
}

void RenderbufferObject::release(bool to_pool) {
    if (!to_pool) return Ref::release();
    if (--_reference_count == 0) return_to_render_pool(this, &RenderPools::renderbuffers);
}

void RenderbufferObject::_generate_renderbuffer() {
    glGenRenderbuffers(1, &_renderbuffer_id);
    glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffer_id);
    glRenderbufferStorage(GL_RENDERBUFFER, _attributes->internal_format, _width, _height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

}  // namespace ae

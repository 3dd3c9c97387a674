/*
 * Brackets one draw or read with a framebuffer from the render context's pool. The fetch attaches
 * the texture and activates the framebuffer, and the return deactivates it and hands it back.
 */
#include "engine/filter_framework/pooled_framebuffer.h"

#include "engine/context/context.h"
#include "engine/gl_objects/framebuffer_object.h"

namespace ae {

FramebufferObject* fetch_pooled_framebuffer(TextureObject* texture) {
    FramebufferObject::Attributes attributes = FramebufferObject::_s_default_framebuffer_attributes;
    FramebufferObject* framebuffer = Context::get_instance()->get_framebuffer_pool()->fetch_object(0, 0, &attributes);
    framebuffer->bind_texture(texture);
    framebuffer->active();
    return framebuffer;
}

void return_pooled_framebuffer(FramebufferObject* framebuffer) {
    // A null framebuffer is ignored.
    if (!framebuffer) return;
    framebuffer->inactive();
    framebuffer->release(true);
}

}  // namespace ae

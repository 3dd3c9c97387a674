// Hands the render context to the pooled objects and programs below it: they return to its pools
// and keep its record of the current program through this link, installed when the library
// loads, before any object can be released.
#include "engine/context/context.h"
#include "engine/gl_objects/render_context_link.h"

namespace ae {

namespace {

RenderPools render_context_pools() {
    Context* context = Context::peek_instance();
    if (!context) return {};
    return {context->get_framebuffer_pool(), context->get_texture_pool(), context->get_renderbuffer_pool(),
            context->get_pixel_pool()};
}

void activate_in_render_context(GLProgram* program) {
    if (Context* context = Context::get_instance()) context->set_active_shader_program(program);
}

void forget_in_render_context(GLProgram* program) {
    if (Context* context = Context::peek_instance()) context->forget_shader_program(program);
}

[[maybe_unused]] const bool s_installed = [] {
    set_render_context_link({&render_context_pools, &activate_in_render_context, &forget_in_render_context});
    return true;
}();

}  // namespace

}  // namespace ae

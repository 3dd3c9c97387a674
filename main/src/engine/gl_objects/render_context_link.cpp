#include "engine/gl_objects/render_context_link.h"

namespace ae {

namespace {

// Constant-initialised, so the context's installer may run before or after this file's
// initialisers; written once at load, before any thread uses it.
RenderContextLink g_link;

}  // namespace

void set_render_context_link(const RenderContextLink& link) { g_link = link; }

const RenderContextLink& render_context_link() { return g_link; }

}  // namespace ae

// What pooled objects and programs need of the render context, which sits above them in the GL
// runtime: the pools that objects go back to, and the record of the program current in it. The
// context installs the link when the library loads, so that this layer never names the context;
// an empty member stands for "no render context".
#pragma once

#include "engine/gl_objects/object_pools.h"

namespace ae {

class GLProgram;

struct RenderContextLink {
    // The render context's pools, whichever thread asks.
    RenderPools (*pools)() = nullptr;
    // Makes the program current in the render context unless the context records it already.
    void (*activate_program)(GLProgram* program) = nullptr;
    // Clears the context's record when it names `program` (a program going away).
    void (*forget_program)(GLProgram* program) = nullptr;
};

void set_render_context_link(const RenderContextLink& link);
const RenderContextLink& render_context_link();

}  // namespace ae

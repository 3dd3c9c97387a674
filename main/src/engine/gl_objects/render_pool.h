// Where pooled objects go when their count reaches 0: the pool of their kind in the render context,
// whichever thread or context lets go of them.
#pragma once

#include "engine/gl_objects/render_context_link.h"

namespace ae {

// Files `object` in the render context's pool that `pool_of` names; deletes it when there is no
// such pool (no render context, or one not set up or already torn down).
template <typename T, typename Pool>
void return_to_render_pool(T* object, Pool* RenderPools::*pool_of) {
    const RenderContextLink& link = render_context_link();
    Pool* pool = link.pools ? link.pools().*pool_of : nullptr;
    if (pool) {
        pool->return_object(object);
    } else {
        delete object;
    }
}

}  // namespace ae

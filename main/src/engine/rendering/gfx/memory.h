// Releasing the memory blocks of the layer; the public makers are in gfx.h.
#pragma once

#include "engine/rendering/gfx/gfx_types.h"

namespace gfx::detail {

// Calls the block's release callback, if any, and frees the block. Null does nothing.
void release_memory(const Memory* mem);

}  // namespace gfx::detail

// Deep copies of algorithm records, owned by the engine.
#pragma once

#include <cstddef>

#include "engine/base/data/algo_handle.h"

namespace ae {

// Bytes of a w by h image in pixel format f; 0 for an empty size or an unknown format.
size_t algo_image_size(int width, int height, int format);

// A new record owning copies of the source's image, result floats and non-empty textures (a
// buffer that cannot be allocated is logged and left out). Registered as issued by the engine
// until release_handle_copy.
AlgoHandle* copy_handle_data(const AlgoHandle* source);
// Frees everything the copy owns, then the copy.
void release_handle_copy(AlgoHandle* copy);

}  // namespace ae

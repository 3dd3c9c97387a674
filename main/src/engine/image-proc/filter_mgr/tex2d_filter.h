// The plain copy stage: its input resampled into a new texture of the output size (the input size
// times the texture scale, or "output_width" x "output_height"), turned by the input's rotation.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

class Tex2DFilter : public Filter {
public:
    // Null only when the allocation fails; a GL context must be current (the filter makes buffers).
    static Tex2DFilter* create();
    bool init();
};

}  // namespace ae

// The camera source's converter: a luminance plane (input 0) and a chroma plane with U in red and
// V in alpha (input 1) drawn as RGB into the slots of a texture ring.
#pragma once

#include "engine/filter_framework/tex_cache_filter.h"

namespace ae {

class YUVCacheFilter : public TexCacheFilter {
public:
    static YUVCacheFilter* create(int count);
    bool init() override;

private:
    explicit YUVCacheFilter(int count);
};

}  // namespace ae

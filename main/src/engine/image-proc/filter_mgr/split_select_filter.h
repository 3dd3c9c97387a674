// The first stage of the split-screen effect: cuts a region of the frame out at tile size into the
// next slot of its ring, so that recent frames stay at hand for delayed tiles.
#pragma once

#include "engine/filter_framework/tex_cache_filter.h"

namespace ae {

class SplitSelectFilter : public TexCacheFilter {
public:
    // Null when the allocation or the program build fails.
    static SplitSelectFilter* create(int count);
    explicit SplitSelectFilter(int count);

    bool init() override;
    void draw() override;

    // The region as the vertex shader reads it: coordinate / scale, plus 1 / offset where an offset
    // is positive.
    void set_region(float scale_x, float scale_y, float offset_x, float offset_y);
    // The ring's frame 5 n frames before the current one; slot 0 when that slot is empty.
    TextureObject* get_delayed_texture(int n) const;

private:
    float _region[4] = {1, 1, 0, 0};
    int _region_locations[4] = {-1, -1, -1, -1};
};

}  // namespace ae

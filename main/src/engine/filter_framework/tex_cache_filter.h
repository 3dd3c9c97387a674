// A filter that draws each frame into the next slot of a small ring of textures it keeps, so that
// recent frames stay available and can be looked up by time stamp.
#pragma once

#include <vector>

#include "engine/filter_framework/filter.h"

namespace ae {

class TexCacheFilter : public Filter {
public:
    // Null when the allocation or the program build fails.
    static TexCacheFilter* create(int count);
    ~TexCacheFilter() override;

    virtual bool init();

    // Every slot gets a texture of the current size the next time the ring reaches it.
    void set_need_change_tex_size();
    // Empties the ring and gives it `count` slots; the next frame uses slot 0.
    void resize_cache_count(int count);
    // Slots that are empty or hold a frame older than `pts`.
    int get_valid_cache_size(long long pts) const;
    // Slot (i + count) mod count, so -1 is the last slot; null for an empty ring.
    TextureObject* get_texture_at_index(int index) const;
    // The frame with the smallest time stamp not below `pts` (lowest slot on a tie), or null.
    TextureObject* get_texture_by_pts(long long pts) const;

    void prepare_framebuffer() override;

    int get_cache_count() const { return _cache_count; }
    int get_cache_index() const { return _cache_index; }

protected:
    explicit TexCacheFilter(int count);

    int _cache_count;
    int _cache_index = -1;
    std::vector<TextureObject*> _cache_textures;
    std::vector<bool> _need_resize;

private:
    void _release_slots();
};

}  // namespace ae

/*
 * Keeps a ring of _cache_count texture slots, each holding one reference, with a flag per slot
 * asking for a fresh texture. Each prepare_framebuffer advances _cache_index by one, wrapping
 * round, and makes that slot's texture the output of the frame's draw. Older frames therefore stay
 * in the other slots until the ring comes round to them. Lookups by index or time stamp only read
 * the slots, and resize_cache_count and the destructor release every slot.
 */
#include "engine/filter_framework/tex_cache_filter.h"

#include <GLES2/gl2.h>

#include <new>

#include "engine/filter_framework/copy_shaders.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/pooled_framebuffer.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

namespace ae {

// A zero or negative count gives an empty ring: lookups return null and prepare_framebuffer does
// nothing.
TexCacheFilter::TexCacheFilter(int count)
    : _cache_count(count > 0 ? count : 0),
      _cache_textures(static_cast<size_t>(_cache_count), nullptr),
      _need_resize(static_cast<size_t>(_cache_count), false) {}

TexCacheFilter* TexCacheFilter::create(int count) {
    auto* filter = new (std::nothrow) TexCacheFilter(count);
    // A failed init deletes the half-made filter, so callers see only null or a ready filter.
    if (filter && !filter->init()) {
        delete filter;
        return nullptr;
    }
    return filter;
}

TexCacheFilter::~TexCacheFilter() { _release_slots(); }

bool TexCacheFilter::init() { return init_with_fragment_shader_string(copy_fragment_shader(), 1); }

void TexCacheFilter::_release_slots() {
    for (auto& texture : _cache_textures) {
        if (texture) texture->release(true);
        texture = nullptr;
    }
}

// Only the flags change here; each texture is replaced when the ring reaches its slot.
void TexCacheFilter::set_need_change_tex_size() { _need_resize.assign(_need_resize.size(), true); }

void TexCacheFilter::resize_cache_count(int count) {
    _release_slots();
    _cache_count = count > 0 ? count : 0;
    _cache_textures.assign(static_cast<size_t>(_cache_count), nullptr);
    _need_resize.assign(static_cast<size_t>(_cache_count), false);
    // -1 makes the next advance land on slot 0.
    _cache_index = -1;
}

int TexCacheFilter::get_valid_cache_size(long long pts) const {
    int valid = 0;
    for (TextureObject* texture : _cache_textures) {
        // With stamps 10, 20, 30 and one empty slot, pts 25 gives 3: the two older frames and the
        // empty slot.
        if (!texture || texture->get_timestamp() < pts) ++valid;
    }
    return valid;
}

TextureObject* TexCacheFilter::get_texture_at_index(int index) const {
    if (_cache_count <= 0) return nullptr;
    // The double modulo keeps negative indices in range: with 4 slots, -1 gives (-1 + 4) % 4 = 3,
    // and 6 gives 2.
    const int slot = ((index % _cache_count) + _cache_count) % _cache_count;
    return _cache_textures[static_cast<size_t>(slot)];
}

TextureObject* TexCacheFilter::get_texture_by_pts(long long pts) const {
    TextureObject* best = nullptr;
    for (TextureObject* texture : _cache_textures) {
        if (!texture) continue;
        const long long distance = texture->get_timestamp() - pts;
        if (distance < 0) continue;
        // Frames stamped before pts are skipped, and the strict comparison keeps the earlier slot
        // on a tie; for example, pts 15 with stamps 10, 20, 30 picks 20.
        if (!best || distance < best->get_timestamp() - pts) best = texture;
    }
    return best;
}

void TexCacheFilter::prepare_framebuffer() {
    if (_input_textures.empty() || _cache_count <= 0) return;
    TextureObject* input = _input_textures.begin()->second.texture;
    if (!input) return;

    // With 4 slots the index runs -1, 0, 1, 2, 3, 0, and so on.
    _cache_index = (_cache_index + 1) % _cache_count;
    const size_t slot = static_cast<size_t>(_cache_index);
    TextureObject* output = _cache_textures[slot];
    const bool in_place = _is_fb_fetch || _property_helper->has_attributes();

    // In place, an empty slot takes the input texture itself, with a reference of its own, instead
    // of a new texture.
    if (in_place && !output) {
        input->retain();
        output = input;
    }
    // A flagged slot drops its texture and gets a new one from _fetch_output_texture, and the flag
    // is then cleared.
    const bool resize = _need_resize[slot];
    if (!output || resize) {
        if (output) output->release(true);
        output = _fetch_output_texture(input);
        if (resize) {
            print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "texture cache, the render width is : %d, the render height is : %d",
                      output->_width, output->_height);
            _need_resize[slot] = false;
        }
    }

    _framebuffer = fetch_pooled_framebuffer(output);
    // Only a copy into the slot is cleared first; in place, the output may be the input texture
    // itself, whose picture a clear would erase.
    if (!in_place) {
        glClearColor(_clear_color[0], _clear_color[1], _clear_color[2], _clear_color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The slot keeps its own reference; the one taken here is the frame's, dropped by the frame
    // step once the targets have the texture.
    _cache_textures[slot] = output;
    set_texture_object(output, _texture_rotation);
}

}  // namespace ae

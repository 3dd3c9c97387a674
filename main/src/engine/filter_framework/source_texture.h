// Input source over a texture the platform renders into (the camera preview), fed frame by frame
// with its id, size and GL target. Targets connected with value 1 get the live frame; targets with
// value 0 get the frame synchronised with the vision algorithms' time stamp.
#pragma once

#include <atomic>

#include "engine/filter_framework/oes_cache_filter.h"
#include "engine/filter_framework/source.h"
#include "engine/filter_framework/source_type.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

class SourceTexture : public Source {
public:
    static constexpr int kLiveTarget = 1;
    static constexpr int kSyncTarget = 0;
    static constexpr int kDefaultCacheCount = 4;

    // A cache count of 0 means the default of 4 frames.
    SourceTexture(RotationMode rotation, InternalTexType type, int cache_count);
    ~SourceTexture() override;

    unsigned get_texture_id() const;
    void set_texture_id(unsigned id, int width, int height, int gl_target);
    void set_matrix_param(const float* matrix);
    // Written by the platform thread while a frame may read it.
    void set_pts_param(long long pts);
    long long get_sync_pts() const;
    void set_is_render(bool on);
    bool is_render() const;

    // Requests take effect at the next frame, so the state then equals the last request.
    void active_sync_frame(int) override;
    void deactive_sync_frame() override;
    bool is_sync_enabled() const { return _sync_enabled; }
    // Whether the platform has handed over a texture yet: before that the wrapper holds nothing
    // to sample, and drawing it would make an empty texture of its own.
    bool has_frame() const { return _texture_object && _wrapped_texture_id != TextureObject::k_no_texture; }

    void cache_current_tex_with_pts(long long pts);
    void set_texture_scale(float x, float y) override;
    // Also empties the cache, whose frames were drawn in the old rotation.
    void set_texture_rotation(RotationMode rotation) override;
    void update_targets(long long pts) override;

    TexCacheFilter* get_cache_filter() const { return _cache_filter; }

protected:
    void _store_sync_pts(long long pts);
    // Feeds `texture` to every target connected with `value`; returns how many there were.
    int _feed_targets(int value, TextureObject* texture, long long pts);

    std::atomic<bool> _texture_changed{false};
    std::atomic<bool> _sync_enabled{false};
    std::atomic<bool> _sync_toggle_pending{false};
    TexCacheFilter* _cache_filter = nullptr;
    // The GL name last given to the wrapper, kept here so that reading it makes no GL call.
    unsigned _wrapped_texture_id = TextureObject::k_no_texture;
};

}  // namespace ae

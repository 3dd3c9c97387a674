/*
 * Implements the texture source, which wraps an externally created texture name in a TextureObject
 * and caches frames by time stamp in an OESCacheFilter. Targets are grouped by the value stored as
 * their index. Live targets get the current texture with the frame's pts, and sync targets get it
 * with the time stamp last reported through `set_pts_param`. Turning sync on or off is only
 * recorded as a pending request. The request is applied at the start of the next `update_targets`,
 * so the flag never changes partway through a frame.
 */
#include "engine/filter_framework/source_texture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/target.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/log/log.h"

namespace ae {

SourceTexture::SourceTexture(RotationMode rotation, InternalTexType type, int cache_count) {
    _texture_rotation = rotation;
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    _texture_object = new TextureObject(0, 0, false, &attributes);
    const auto cache_type = type == INTERNAL_TEX_TYPE_OES ? OESCacheFilter::TYPE_OES : OESCacheFilter::TYPE_2D;
    // A cache count of 0 selects kDefaultCacheCount.
    _cache_filter = OESCacheFilter::create(cache_count != 0 ? cache_count : kDefaultCacheCount, cache_type);
}

SourceTexture::~SourceTexture() {
    deactive_sync_frame();
    if (_cache_filter) _cache_filter->release();
    _cache_filter = nullptr;
}

unsigned SourceTexture::get_texture_id() const { return _wrapped_texture_id; }

void SourceTexture::set_texture_id(unsigned id, int width, int height, int gl_target) {
    if (!_texture_object) return;
    if (_wrapped_texture_id != id || _texture_object->_width != width || _texture_object->_height != height) {
        // The flag is raised for a new id or a new size and is consumed in update_targets, which
        // then asks the cache filter to resize; rewrapping the same id at the same size leaves it
        // clear.
        _texture_changed = true;
    }
    _wrapped_texture_id = id;
    _texture_object->set_texture(id, width, height, gl_target);
}

void SourceTexture::set_matrix_param(const float* matrix) {
    if (!_cache_filter || !matrix) return;
    PropertyHelper* properties = _cache_filter->get_property_helper();
    // The matrix reaches only a cache filter whose properties include tex_matrix; otherwise it is
    // dropped without notice.
    if (properties->has_property("tex_matrix")) properties->set_property("tex_matrix", const_cast<float*>(matrix));
}

// `_sync_pts` belongs to the base class as a plain 64-bit value; the platform thread writes it
// while the render thread waits on it, so every access here is atomic.
void SourceTexture::_store_sync_pts(long long pts) { __atomic_store_n(&_sync_pts, pts, __ATOMIC_RELEASE); }

long long SourceTexture::get_sync_pts() const { return __atomic_load_n(&_sync_pts, __ATOMIC_ACQUIRE); }

void SourceTexture::set_pts_param(long long pts) {
    // With sync off the reported time stamp is dropped, and cache_current_tex_with_pts stores each
    // frame's own pts instead.
    if (_sync_enabled) _store_sync_pts(pts);
}

void SourceTexture::set_is_render(bool on) { __atomic_store_n(&_is_render, on, __ATOMIC_RELEASE); }

bool SourceTexture::is_render() const { return __atomic_load_n(&_is_render, __ATOMIC_ACQUIRE); }

// Requests sync on: the toggle is pending only while sync is off, so repeating the request changes
// nothing, and a pending request to turn it off is cancelled; the frame argument is not read.
void SourceTexture::active_sync_frame(int) { _sync_toggle_pending = !_sync_enabled; }

// Requests sync off in the same way, pending only while sync is on.
void SourceTexture::deactive_sync_frame() { _sync_toggle_pending = _sync_enabled.load(); }

void SourceTexture::cache_current_tex_with_pts(long long pts) {
    if (!_cache_filter) return;
    _cache_filter->set_input_texture_object(_texture_object, _texture_rotation, 0);
    _cache_filter->update(pts);
    // With sync off every cached frame sets the sync time stamp, so sync targets follow the live
    // frame; with sync on only the first frame seeds it from -1, and later values come from
    // set_pts_param.
    if (!_sync_enabled || get_sync_pts() == -1) _store_sync_pts(pts);
}

void SourceTexture::set_texture_scale(float x, float y) {
    if (_cache_filter) _cache_filter->set_texture_scale(x, y);
}

void SourceTexture::set_texture_rotation(RotationMode rotation) {
    _texture_rotation = rotation;
    // A rotation change resizes the cache to kDefaultCacheCount, whatever count the constructor
    // was given.
    if (_cache_filter) _cache_filter->resize_cache_count(kDefaultCacheCount);
}

// Matches on the index stored with each target, so `value` picks a group rather than an input
// slot. Every match gets input 0 with no rotation and is updated whether or not it reports
// prepared. The count fed is returned.
int SourceTexture::_feed_targets(int value, TextureObject* texture, long long pts) {
    int fed = 0;
    for (auto& entry : _targets) {
        if (entry.second != value) continue;
        entry.first->set_input_texture_object(texture, ROTATION_NONE, 0);
        entry.first->update(pts);
        ++fed;
    }
    return fed;
}

void SourceTexture::update_targets(long long pts) {
    // exchange reads and clears the request in one step, so a request posted after this point
    // waits for the next frame instead of being lost.
    if (_sync_toggle_pending.exchange(false)) _sync_enabled = !_sync_enabled;
    if (_targets.empty()) {
        print_log(LEVEL_DEBUG, MODULE_FILTER_FRAMEWORK, "It's an empty pipeline right now! Skip rendering!");
        return;
    }
    const long long sync_pts = get_sync_pts();
    if (!has_frame()) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "No frame with timestamp[%lld] was found! Skip rendering!",
                  sync_pts);
        return;
    }
    // Live targets are fed before the is_render check, so they keep updating while rendering to
    // the sync targets is off.
    _feed_targets(kLiveTarget, _texture_object, pts);
    if (!is_render()) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "No frame with timestamp[%lld] was found! Skip rendering!",
                  sync_pts);
    } else {
        // Sync targets get the current texture, not a cached one, tagged with the reported time
        // stamp.
        _feed_targets(kSyncTarget, _texture_object, sync_pts);
    }
    // The resize request reaches the cache filter only after this frame's targets have been fed.
    if (_texture_changed.exchange(false) && _cache_filter) _cache_filter->set_need_change_tex_size();
}

}  // namespace ae

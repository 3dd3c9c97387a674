/*
 * Implements the strictly paced source. Each frame first goes to the live targets and into the
 * cache filter. The render thread then polls every 2 ms until the time stamp reported for sync
 * catches up with the last live frame, or until one second has passed. Finally it feeds the
 * synchronised targets the cached texture for that time stamp. The constructor turns sync on.
 */
#include "engine/filter_framework/source_absolute_sync.h"

#include <sys/select.h>
#include <sys/time.h>

#include "engine/log/log.h"

namespace ae {

SourceAbsoluteSync::SourceAbsoluteSync(RotationMode rotation, InternalTexType type, int cache_count)
    : SourceTexture(rotation, type, cache_count) {
    _sync_enabled = true;
}

SourceAbsoluteSync::~SourceAbsoluteSync() { _last_live_pts = -1; }

void SourceAbsoluteSync::sleep_ms(unsigned ms) {
    timeval timeout;
    timeout.tv_sec = ms / 1000;
    // `select` with no descriptors works as a sleep; for 2500 ms the timeout is 2 s and 500000 µs.
    timeout.tv_usec = static_cast<suseconds_t>((static_cast<unsigned long long>(ms) * 1000) % 1000000);
    select(0, nullptr, nullptr, nullptr, &timeout);
}

long long SourceAbsoluteSync::get_system_time_in_ms() {
    timeval now;
    gettimeofday(&now, nullptr);
    // Example: 12 s and 345678 µs give 12345 ms.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

void SourceAbsoluteSync::update_targets(long long pts) {
    if (!has_frame()) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "No frame with timestamp[%lld] was found! Skip rendering!",
                  get_sync_pts());
        return;
    }
    // The last live pts moves only when at least one live target was fed; while it is still -1 the
    // wait below never starts.
    if (_feed_targets(kLiveTarget, _texture_object, pts) > 0) _last_live_pts = pts;
    if (_cache_filter) {
        _cache_filter->set_input_texture_object(_texture_object, _texture_rotation, 0);
        _cache_filter->update(pts);
    }

    // The bound runs from the start of the wait, not from `pts`: time stamps need not be
    // wall-clock milliseconds, and a bound measured against them might never be reached.
    const long long wait_start = get_system_time_in_ms();
    // Waits while the reported time stamp is behind the frame just shown live.
    while (get_sync_pts() < _last_live_pts) {
        if (get_system_time_in_ms() - wait_start > kMaxSyncWaitMs) {
            print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "No frame with timestamp[%lld] was found! Skip rendering!",
                      get_sync_pts());
            break;
        }
        sleep_ms(kSyncPollMs);
    }

    TextureObject* cached = _cache_filter ? _cache_filter->get_texture_by_pts(get_sync_pts()) : nullptr;
    // Without a cache filter, without a cached texture for the reported time stamp, or with
    // rendering off, the synchronised targets get nothing this frame.
    if (!cached || !is_render()) {
        print_log(LEVEL_WARN, MODULE_FILTER_FRAMEWORK, "No frame with timestamp[%lld] was found! Skip rendering!",
                  get_sync_pts());
        return;
    }
    // The synchronised targets are updated with the current pts, not the time stamp of the cached
    // frame.
    _feed_targets(kSyncTarget, cached, pts);
}

}  // namespace ae

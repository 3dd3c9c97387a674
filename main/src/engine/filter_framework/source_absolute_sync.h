// Texture source with strict pacing: every frame is cached, then the synchronised targets wait
// (bounded) for the vision algorithms to report the frame's time stamp and get the cached frame
// that matches it.
#pragma once

#include "engine/filter_framework/source_texture.h"

namespace ae {

class SourceAbsoluteSync : public SourceTexture {
public:
    // The longest the render thread waits for the algorithms in one frame.
    static constexpr unsigned kMaxSyncWaitMs = 1000;
    static constexpr unsigned kSyncPollMs = 2;

    SourceAbsoluteSync(RotationMode rotation, InternalTexType type, int cache_count);
    ~SourceAbsoluteSync() override;

    // Sync requests are ignored: this source is always synchronised.
    void update_targets(long long pts) override;

    static void sleep_ms(unsigned ms);
    static long long get_system_time_in_ms();
    long long get_last_live_pts() const { return _last_live_pts; }

private:
    long long _last_live_pts = -1;
};

}  // namespace ae

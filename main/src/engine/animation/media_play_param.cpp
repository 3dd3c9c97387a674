/*
 * Clamps media delays and builds music requests. The clamped delay, truncated to whole
 * milliseconds, also becomes the action's start delay.
 */
#include "engine/animation/media_play_param.h"

#include <cmath>

#include "engine/log/log.h"

namespace ae {

float media_delay_ms(float delay) {
    // NaN fails every comparison, so it is tested on its own; a delay of -5 becomes 0.
    const float ms = std::isnan(delay) || delay < 0.0f ? 0.0f : delay;
    if (ms <= MediaPlayParam::k_max_delay_ms) return ms;
    print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "media delay %f ms is cut to a day", double(delay));
    return MediaPlayParam::k_max_delay_ms;
}

MediaPlayParam::MediaPlayParam(const std::string& url, int32_t loop, int32_t is_remote, int32_t from_time,
                               int32_t media_use_cache, float delay)
    : url(url), loop(loop), from_time(from_time), is_remote(is_remote), delay(delay), media_use_cache(media_use_cache) {
    // The initializer stored the raw delay, so it is replaced before the start delay is taken from
    // it; 1.5 ms gives a start delay of 1.
    this->delay = media_delay_ms(delay);
    action_info.start_delay = uint64_t(this->delay);
}

}  // namespace ae

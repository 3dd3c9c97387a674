// A music playback request. The delay (milliseconds, 0 to k_max_delay_ms) also becomes the
// action's start delay.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/executor_param.h"

namespace ae {

// A media delay in milliseconds, 0 to a day: negative or not-a-number is 0, more than a day is cut
// to a day with a log line.
float media_delay_ms(float delay);

class MediaPlayParam : public ExecutorParam {
public:
    static constexpr float k_max_delay_ms = 86400000.0f;  // a day

    // A negative or not-a-number delay counts as none; one above a day is cut to a day, with a log.
    MediaPlayParam(const std::string& url, int32_t loop, int32_t is_remote, int32_t from_time, int32_t media_use_cache,
                   float delay);

    std::string url;
    int32_t loop;
    int32_t from_time;
    int32_t is_remote;
    float delay;
    int32_t media_use_cache;
};

}  // namespace ae

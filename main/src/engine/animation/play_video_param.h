// A video playback request. The delay (milliseconds) is kept for the platform's request only: the
// creator sets the action's start delay itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/executor_param.h"

namespace ae {

class PlayVideoParam : public ExecutorParam {
public:
    // A negative or not-a-number delay counts as none; one above a day is cut to a day, with a log.
    PlayVideoParam(const std::string& url, int32_t loop, int32_t is_remote, int32_t from_time, float delay);

    std::string url;
    int32_t texture_id = -1;
    int32_t loop;
    float delay;
    int32_t is_remote;
    int32_t from_time;
};

}  // namespace ae

/*
 * Builds a video request and clamps its delay with media_delay_ms, leaving the action's start
 * delay untouched.
 */
#include "engine/animation/play_video_param.h"

#include "engine/animation/media_play_param.h"

namespace ae {

PlayVideoParam::PlayVideoParam(const std::string& url, int32_t loop, int32_t is_remote, int32_t from_time, float delay)
    : url(url), loop(loop), delay(media_delay_ms(delay)), is_remote(is_remote), from_time(from_time) {}

}  // namespace ae

// The eleven switches of what user interaction a scene wants. Most only go to the platform (the
// scene's message 11); enable touch zone, disable all, disable scroll and disable accompany steer
// the engine's own touch handling. Plain ints: written by the loader and scripts, read by input.
#pragma once

#include <string>

namespace ae {

class MapData;

struct UserInteractionConfig {
    int disable_all = 0;
    int disable_click = 0;
    int disable_double_click = 0;
    int disable_long_press = 0;
    int disable_swipe = 0;
    int disable_scroll = 0;
    int disable_two_finger_scroll = 0;
    int disable_pinch = 0;
    int disable_two_finger_rotate = 0;
    int enable_touch_zone = 0;
    int disable_accompany = 0;

    // By option name (exact, case-sensitive); the swipe and two-finger-rotate switches have none
    // and are set by the scene file only. False, with a log line, for a name that is none of them.
    bool set_option(const std::string& name, int value);
    // The switch an option name sets; null for a name that is none of them.
    const int* find_option(const std::string& name) const;
    // The nine "disable" switches the platform learns, under their option names.
    void fill_message(MapData& data) const;
};

}  // namespace ae

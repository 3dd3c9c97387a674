/*
 * Maps option names to the config's int switches through tables of pointers to members. set_option
 * and find_option search the option table in order; fill_message walks a second table, so the
 * names a script may set and the keys sent to the platform are separate lists.
 */
#include "engine/system/world/user_interaction_config.h"

#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"

namespace ae {
namespace {

struct Option {
    const char* name;
    // Pointer to the int member the name stands for, applied to a config with this->*field.
    int UserInteractionConfig::*field;
};

constexpr Option k_options[] = {
    {"disable_all", &UserInteractionConfig::disable_all},
    {"disable_click", &UserInteractionConfig::disable_click},
    {"disable_double_click", &UserInteractionConfig::disable_double_click},
    {"disable_long_press", &UserInteractionConfig::disable_long_press},
    {"disable_scroll", &UserInteractionConfig::disable_scroll},
    {"disable_single_finger_scroll", &UserInteractionConfig::disable_scroll},
    {"disable_two_finger_scroll", &UserInteractionConfig::disable_two_finger_scroll},
    {"disable_pinch", &UserInteractionConfig::disable_pinch},
    {"enable_touch_zone", &UserInteractionConfig::enable_touch_zone},
    {"disable_accompany", &UserInteractionConfig::disable_accompany},
};

// Holds swipe and two-finger rotate but not touch zone, accompany or the single-finger alias.
constexpr Option k_message_keys[] = {
    {"disable_all", &UserInteractionConfig::disable_all},
    {"disable_click", &UserInteractionConfig::disable_click},
    {"disable_double_click", &UserInteractionConfig::disable_double_click},
    {"disable_long_press", &UserInteractionConfig::disable_long_press},
    {"disable_swipe", &UserInteractionConfig::disable_swipe},
    {"disable_scroll", &UserInteractionConfig::disable_scroll},
    {"disable_two_finger_scroll", &UserInteractionConfig::disable_two_finger_scroll},
    {"disable_pinch", &UserInteractionConfig::disable_pinch},
    {"disable_two_finger_rotate", &UserInteractionConfig::disable_two_finger_rotate},
};

}  // namespace

bool UserInteractionConfig::set_option(const std::string& name, int value) {
    for (const Option& option : k_options) {
        if (name == option.name) {
            // The value is stored as given with no range check, so 2 stays 2.
            this->*option.field = value;
            return true;
        }
    }
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "user interaction change failed ,no option %s is found\n", name.c_str());
    return false;
}

const int* UserInteractionConfig::find_option(const std::string& name) const {
    for (const Option& option : k_options) {
        // Points into this config and is valid only while it lives.
        if (name == option.name) return &(this->*option.field);
    }
    return nullptr;
}

void UserInteractionConfig::fill_message(MapData& data) const {
    // Keys are put in the table's order, one int each.
    for (const Option& key : k_message_keys) data.put_int(key.name, this->*key.field);
}

}  // namespace ae

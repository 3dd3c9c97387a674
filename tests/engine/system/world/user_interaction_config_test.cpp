/*
 * Checks UserInteractionConfig's setter by name and the message it fills. set_option accepts only
 * names it knows, and it refuses and logs any other without touching a switch. fill_message copies
 * the disable switches into a MapData.
 */
#include "engine/system/world/user_interaction_config.h"

#include <gtest/gtest.h>

#include "engine/base/bridge/map_data.h"
#include "support/test_support.h"

namespace ae {
namespace {

TEST(UserInteractionConfigTest, OptionsByName) {
    UserInteractionConfig config;
    // The accepted name differs from the field it writes.
    EXPECT_TRUE(config.set_option("disable_single_finger_scroll", 1));
    EXPECT_EQ(config.disable_scroll, 1) << "the single-finger name writes the scroll switch";
    EXPECT_TRUE(config.set_option("enable_touch_zone", 1));
    EXPECT_EQ(config.enable_touch_zone, 1);
    MapData message;
    config.fill_message(message);
    EXPECT_EQ(message.get_int_or("disable_scroll", -1), 1);
    EXPECT_EQ(message.get_int_or("disable_swipe", -1), 0);
    EXPECT_EQ(message.get_int("enable_touch_zone"), nullptr) << "only the nine disable switches are sent";
}

TEST(UserInteractionConfigTest, UnknownNamesAreRefusedAndLogged) {
    // Field names are not option names: even disable_swipe is refused, matching is case-sensitive,
    // and the empty name is refused too.
    for (const char* name : {"disable_swipe", "disable_two_finger_rotate", "Disable_all", ""}) {
        test::LogCapture log;
        UserInteractionConfig config;
        EXPECT_FALSE(config.set_option(name, 1)) << name;
        EXPECT_EQ(config.disable_swipe + config.disable_two_finger_rotate + config.disable_all, 0);
        EXPECT_TRUE(log.contains(std::string("no option ") + name + " is found")) << name;
    }
}

}  // namespace
}  // namespace ae

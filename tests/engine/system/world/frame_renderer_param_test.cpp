/*
 * Checks FrameRendererParam's set and get and the bit mask that records which keys have been set.
 * Values given to the constructor count as unset, so get refuses them. Each accepted set turns on
 * one bit, in the order of the key list below, and set_name turns on the eighth.
 */
#include <gtest/gtest.h>

#include "engine/system/world/frame_renderer_param.h"

namespace {

TEST(FrameRendererParamTest, KeysAreReadOnlyOnceSet) {
    // Values passed to the constructor, including "fire", fill fields without marking any key as
    // set.
    ae::FrameRendererParam params(3, 1, 9, 2, 5, 24, 1, "fire");
    int32_t value = -7;
    EXPECT_FALSE(params.get("fps", value)) << "constructed values are not marked set";
    EXPECT_EQ(value, -7);
    const char* keys[] = {"repeat_count", "start_number", "end_number", "frame_interval", "buffer_volume", "fps",
                          "pre_load"};
    // The seven keys are set in list order, and each takes the next mask bit.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(params.set(keys[i], 10 + i)) << keys[i];
        EXPECT_TRUE(params.get(keys[i], value)) << keys[i];
        EXPECT_EQ(value, 10 + i);
        // After the key at index i, bits 0 to i are set: (2 << i) - 1, for example 7 after the
        // third key.
        EXPECT_EQ(params.get_mask(), (2u << i) - 1) << keys[i];
    }
    // fps is sixth in the list, so it holds 10 + 5 = 15, and the public field reflects set.
    EXPECT_EQ(params.fps, 15);
    // Keys are case sensitive, "name" cannot be set through set, and a null key is refused.
    EXPECT_FALSE(params.set("FPS", 1));
    EXPECT_FALSE(params.set("name", 1));
    EXPECT_FALSE(params.set(nullptr, 1));
    EXPECT_FALSE(params.get("frames", value));
    params.set_name("smoke");
    EXPECT_EQ(params.get_name(), "smoke");
    // set_name sets bit 7, which completes the mask 0xFF over all eight entries.
    EXPECT_EQ(params.get_mask(), 0xFFu);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/filter_framework/filter_fixture.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/track/track_filter.h"

namespace {

using ae::TrackFilter;
using ae::Vector2;

constexpr int kTrackWidth = TrackFilter::kTrackWidth;
constexpr int kTrackHeight = TrackFilter::kTrackHeight;

class TrackFilterTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        on_gl([&] { filter = TrackFilter::create(); });
        ASSERT_NE(filter, nullptr);
    }
    void TearDown() override {
        if (filter) on_gl([&] { filter->release(); });
        FilterGLTest::TearDown();
    }

    // A touch at screen pixels (x, y) on the default 720 x 1280 screen.
    void touch(float x, float y) { filter->get_property_helper()->set_property("u_curr_position", Vector2(x, y)); }
    void end_touch() {
        std::string end = "touch_end";
        filter->get_property_helper()->set_property("touch_state", end);
    }
    // One frame; the track's pixels, texel row 0 first.
    std::vector<uint8_t> frame() {
        on_gl([&] {
            ae::test::CaptureTarget sink;
            filter->add_target(&sink);
            filter->update(++pts);
            filter->remove_target(&sink);
            EXPECT_EQ(sink.width, kTrackWidth);
            EXPECT_EQ(sink.height, kTrackHeight);
            pixels = sink.pixels;
        });
        return pixels;
    }
    // The coverage at texel (column, row), as drawn in the last frame.
    int alpha(int column, int row) const { return pixels.at((static_cast<size_t>(row) * kTrackWidth + column) * 4 + 3); }
    // Texel under the screen position (x, y) of the default screen (half the screen's pixels).
    int alpha_at_screen(float x, float y) const { return alpha(static_cast<int>(x / 2), static_cast<int>(y / 2)); }
    bool all_clear() const {
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] != 0) return false;
        }
        return true;
    }

    TrackFilter* filter = nullptr;
    long long pts = 0;
    std::vector<uint8_t> pixels;
};

TEST_F(TrackFilterTest, BeforeAnyTouchTheTrackIsTransparent) {
    frame();
    EXPECT_TRUE(all_clear());
    frame();
    EXPECT_TRUE(all_clear());
}

TEST_F(TrackFilterTest, TouchesMapFromTheScreenOntoTheTrack) {
    struct Case {
        float screen_width, screen_height;  // 0: the default screen
        Vector2 touch;
        Vector2 mapped;
    };
    const Case cases[] = {
        {0, 0, {360, 640}, {0.5f, 0.5f}},
        {0, 0, {720, 0}, {1.0f, 0.0f}},
        {1080, 1920, {540, 960}, {0.5f, 0.5f}},
        {1080, 1920, {1080, 1920}, {1.0f, 1.0f}},
        // A taller screen than the track: scale (1, 1.125) about the centre.
        {1080, 2160, {540, 2160}, {0.5f, 1.0625f}},
        {1080, 2160, {0, 0}, {0.0f, -0.0625f}},
        // Sizes of 0 or below are ignored.
        {0, 1920, {360, 640}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        on_gl([&] {
            TrackFilter* fresh = TrackFilter::create();
            ASSERT_NE(fresh, nullptr);
            if (c.screen_height != 0) {
                fresh->get_property_helper()->set_property("screen_size", Vector2(c.screen_width, c.screen_height));
            }
            Vector2 position = c.touch;
            fresh->map_touch_position(position);
            EXPECT_NEAR(position.x, c.mapped.x, 1e-5) << c.screen_width << "x" << c.screen_height;
            EXPECT_NEAR(position.y, c.mapped.y, 1e-5) << c.screen_width << "x" << c.screen_height;
            fresh->release();
        });
    }
}

TEST_F(TrackFilterTest, StrokesJoinTouchesWithRoundEndsAndStay) {
    // A, B and C on a horizontal line of the default screen, 160 screen pixels apart.
    const float y = 601;
    touch(100, y);
    frame();
    EXPECT_EQ(filter->touch_state(), TrackFilter::NO_STROKE);
    EXPECT_TRUE(all_clear());

    touch(260, y);
    frame();
    EXPECT_EQ(filter->touch_state(), TrackFilter::FIRST_SEGMENT);
    EXPECT_EQ(alpha_at_screen(180, y), 255);
    EXPECT_EQ(alpha_at_screen(100 - 40, y), 255);  // the round end behind A (radius 57.6 screen pixels)
    EXPECT_EQ(alpha_at_screen(260 + 40, y), 255);
    EXPECT_EQ(alpha_at_screen(100 - 40, y + 50), 0);  // outside the cap, where a square end would reach
    EXPECT_EQ(alpha_at_screen(420, y), 0);

    touch(420, y);
    frame();
    EXPECT_EQ(filter->touch_state(), TrackFilter::CONTINUE_STROKE);
    EXPECT_EQ(alpha_at_screen(180, y), 255);
    EXPECT_EQ(alpha_at_screen(340, y), 255);
    // The same position again draws nothing new, even in the middle of the touch.
    touch(420, y);
    EXPECT_EQ(filter->touch_state(), TrackFilter::NO_STROKE);

    // A new touch elsewhere starts a stroke of its own; the first stays.
    end_touch();
    touch(100, 1000);
    frame();
    EXPECT_EQ(filter->touch_state(), TrackFilter::NO_STROKE);
    touch(400, 1000);
    frame();
    EXPECT_EQ(filter->touch_state(), TrackFilter::FIRST_SEGMENT);
    EXPECT_EQ(alpha_at_screen(250, 1000), 255);
    EXPECT_EQ(alpha_at_screen(180, y), 255);
    EXPECT_EQ(alpha_at_screen(340, y), 255);
    // Nothing joins the end of one stroke to the start of the next.
    EXPECT_EQ(alpha_at_screen(260, 800), 0);
}

TEST_F(TrackFilterTest, TheStrokeRadiusIs28Point8TrackTexels) {
    // The segment lies on the centres of texel row 300 (track y = 300.5), from column 100 to 260.
    const float screen_y = 300.5f * 2.0f;
    touch(200, screen_y);
    frame();
    touch(520, screen_y);
    frame();
    struct Case {
        int column, row;
        int alpha;
    };
    const Case cases[] = {{180, 300, 255}, {180, 328, 255}, {180, 272, 255}, {180, 330, 0},
                          {180, 270, 0},   {72, 300, 255},  {70, 300, 0},    {288, 300, 255}};
    for (const Case& c : cases) EXPECT_EQ(alpha(c.column, c.row), c.alpha) << c.column << ", " << c.row;
}

}  // namespace

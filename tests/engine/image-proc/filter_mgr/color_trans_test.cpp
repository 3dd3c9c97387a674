/*
 * Tests the colour conversion stages by rendering one frame of each on a known image and comparing
 * the read-back with the packed layout that the pixel-layout fixture predicts. stage_for maps a
 * read-back format number to its stage. convert uploads the pixels, runs the frame into a
 * CaptureTarget and releases the input. Each test does its GL work inside on_gl. The other tests
 * cover the smallest inputs, the per-channel gains of the four-channel stage, and the line each
 * three-channel stage logs on creation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/color_trans/four_channel_filter.h"
#include "engine/image-proc/filter_mgr/color_trans/rgb2yuv_filter.h"
#include "engine/image-proc/filter_mgr/color_trans/three_channel_filter.h"
#include "pipeline_fixture.h"
#include "pixel_layout_fixture.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;

using ColorTransTest = ae::test::FilterGLTest;

// The conversion stage for a pixel format, as the read-back uses it.
Filter* stage_for(int format) {
    // Formats 0 and 1 go to the four-channel stage with the same number, and formats 2 and 8 pick
    // three-channel mode 0 or 1. Every other format n becomes YUV mode n - 3, so format 3 is mode
    // 0.
    if (format <= 1) return ae::FourChannelFilter::create(format);
    if (format == 2 || format == 8) return ae::ThreeChannelFilter::create(format == 8 ? 1 : 0);
    return ae::Rgb2YuvFilter::create(format - 3);
}

struct Output {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// One frame of `stage` on `rgba`; render thread only.
Output convert(Filter* stage, const std::vector<uint8_t>& rgba, int width, int height) {
    TextureObject* input = make_texture(width, height, rgba);
    CaptureTarget sink;
    ae::test::run_frame(stage, input, ae::ROTATION_NONE, sink);
    input->release(true);
    return {sink.width, sink.height, sink.pixels};
}

TEST_F(ColorTransTest, EveryFormatPacksTheReferenceLayout) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const std::vector<uint8_t> image = ae::test::block_image(kWidth, kHeight);
    const struct {
        int format, width, height;
    } cases[] = {{0, 16, 8}, {1, 16, 8}, {2, 12, 8}, {8, 12, 8}, {3, 4, 12}, {4, 4, 12}, {5, 4, 12}, {6, 4, 12}};
    for (const auto& c : cases) {
        on_gl([&] {
            Filter* stage = stage_for(c.format);
            ASSERT_NE(stage, nullptr) << c.format;
            const Output out = convert(stage, image, kWidth, kHeight);
            EXPECT_EQ(out.width, c.width) << c.format;
            EXPECT_EQ(out.height, c.height) << c.format;
            SCOPED_TRACE(c.format);
            // YUV formats may differ from the reference by up to 2 per byte, while the others must
            // match exactly.
            ae::test::expect_bytes_near(out.bytes, ae::test::expected_layout(image, kWidth, kHeight, c.format),
                                        ae::test::is_yuv_format(c.format) ? 2 : 0);
            stage->release();
        });
    }
}

TEST_F(ColorTransTest, SmallestInputsPackExactly) {
    on_gl([] {
        const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        for (int mode : {0, 1}) {
            Filter* stage = ae::ThreeChannelFilter::create(mode);
            // Four pixels have 12 colour bytes without alpha, which fill exactly three 4-byte
            // output pixels.
            const Output out = convert(stage, row, 4, 1);
            EXPECT_EQ(out.width, 3);
            EXPECT_EQ(out.height, 1);
            EXPECT_EQ(out.bytes, ae::test::expected_layout(row, 4, 1, mode == 1 ? 8 : 2));
            stage->release();
        }
        Filter* yuv = ae::Rgb2YuvFilter::create(0);
        const Output out = convert(yuv, ae::test::block_image(8, 2), 8, 2);
        // For YUV mode 0, an 8x2 input comes out 2 columns wide and 3 rows high.
        EXPECT_EQ(out.width, 2);
        EXPECT_EQ(out.height, 3);
        yuv->release();
    });
}

TEST_F(ColorTransTest, EachGainScalesItsOwnChannelAndNegativeGainsStopAtZero) {
    on_gl([] {
        const std::vector<uint8_t> pixel = {200, 100, 50, 255};
        // In mode 0, a gain scales its own channel (blue 50 x 0.5 = 25), and a gain of -1 takes
        // red to 0 rather than below. The mode 1 rows show red and blue swapped in the output, so
        // red's result lands in the third byte and green gives 100 x 2 = 200.
        const struct {
            const char* key;
            float value;
            int mode;
            std::vector<uint8_t> want;
        } cases[] = {
            {"red_adjustment", -1.0f, 0, {0, 100, 50, 255}},
            {"blue_adjustment", 0.5f, 0, {200, 100, 25, 255}},
            {"red_adjustment", -1.0f, 1, {50, 100, 0, 255}},
            {"green_adjustment", 2.0f, 1, {50, 200, 200, 255}},
        };
        for (const auto& c : cases) {
            Filter* stage = ae::FourChannelFilter::create(c.mode);
            EXPECT_TRUE(stage->get_property_helper()->set_property(c.key, c.value));
            const Output out = convert(stage, pixel, 1, 1);
            // Each byte may differ by 1 from the expected value.
            ae::test::expect_bytes_near(out.bytes, c.want, 1);
            stage->release();
        }
    });
}

TEST_F(ColorTransTest, ThreeChannelCreationIsLogged) {
    ae::test::LogCapture log;
    on_gl([] {
        for (int mode : {0, 1}) ae::ThreeChannelFilter::create(mode)->release();
    });
    // Each mode must log exactly one creation line, and that line must begin with the
    // "(three_channel_filter:" prefix.
    for (int mode : {0, 1}) {
        const std::string text = "ThreeChannelFilter create, the type is : " + std::to_string(mode);
        const std::vector<ae::test::LogLine> lines = log.matching(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].text.rfind("(three_channel_filter:", 0), 0u) << lines[0].text;
    }
}

}  // namespace

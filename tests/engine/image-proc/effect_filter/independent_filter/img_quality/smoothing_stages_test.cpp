/*
 * Checks the GPU smoothing stages one at a time: the single-pass guided filter's per-texel
 * coefficients, each box-blur pass and the two-pass blur group, and the highpass map. The
 * fixture's run attaches a capture sink, uploads each image as an input texture in list order,
 * renders once, then detaches the sink and releases the inputs. All GL work runs inside on_gl, and
 * every filter created is released at the end of its case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/guided_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/highpass_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/mean_blur_filter.h"
#include "filter_fixture.h"

namespace {

using ae::Filter;
using ae::GuidedFilter;
using ae::MeanBlurFilter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using ae::test::solid;

class SmoothingStagesTest : public ae::test::FilterGLTest {
protected:
    // Runs the filter once on the images (input 0, 1, ...) and returns what it hands on.
    std::vector<uint8_t> run(Filter* filter, int width, int height, const std::vector<std::vector<uint8_t>>& images) {
        // The sink must be attached before update so that it receives the rendered frame.
        CaptureTarget sink;
        filter->add_target(&sink);
        std::vector<TextureObject*> inputs;
        for (const std::vector<uint8_t>& pixels : images) {
            inputs.push_back(make_texture(width, height, pixels));
            // The slot is the image's position in the list, so images[0] becomes input 0 and
            // images[1] becomes input 1.
            filter->set_input_texture_object(inputs.back(), ae::ROTATION_NONE, static_cast<int>(inputs.size()) - 1);
        }
        filter->update(1);
        // Detaching keeps the stack sink from being referenced after this call returns.
        filter->remove_all_targets();
        // Inputs are released only after update, because the render reads them.
        for (TextureObject* input : inputs) input->release(true);
        return sink.pixels;
    }
};

// A flat-colour case: guide colour, smoothing strength, then the expected output bytes.
struct GuidedCase {
    uint8_t r, g, b;
    float smooth;
    // Expected coefficients: b in rgb, a in alpha.
    uint8_t out_r, out_g, out_b, out_a;
};

TEST_F(SmoothingStagesTest, GuidedCoefficientsOfFlatPatches) {
    const GuidedCase cases[] = {
        // Skin with no variance: a = 0, b = the colour, so the rebuild gives the window mean.
        {204, 153, 128, 0.5f, 204, 153, 128, 0},
        {204, 153, 128, 1.0f, 204, 153, 128, 0},
        // Smoothing off, and a colour far from skin: colour kept (a = 1, b = 0).
        {204, 153, 128, 0.005f, 0, 0, 0, 255},
        {51, 77, 230, 0.005f, 0, 0, 0, 255},
        {51, 77, 230, 1.0f, 0, 0, 0, 255},
    };
    on_gl([&] {
        for (const GuidedCase& c : cases) {
            // Labels any failure with the input colour and smoothing value.
            SCOPED_TRACE(::testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b) << " smooth " << c.smooth);
            GuidedFilter* filter = GuidedFilter::create(GuidedFilter::kSinglePass);
            ASSERT_NE(filter, nullptr);
            filter->set_smooth(c.smooth);
            // An 8 x 8 patch is 64 texels of one colour, so every texel should carry the same
            // coefficients.
            const std::vector<uint8_t> out = run(filter, 8, 8, {solid(64, c.r, c.g, c.b, 255)});
            ASSERT_EQ(out.size(), 64u * 4);
            const uint8_t expected[4] = {c.out_r, c.out_g, c.out_b, c.out_a};
            // i % 4 picks the expected channel for byte i, with a tolerance of 2 levels.
            for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i % 4], 2) << "byte " << i;
            filter->release();
        }
    });
}

TEST_F(SmoothingStagesTest, GuidedSkinEdgeKeepsItsContrastWhereFlatSkinIsSmoothed) {
    // A sharp skin-coloured edge has a large green variance, so a stays near 1 there.
    on_gl([&] {
        GuidedFilter* filter = GuidedFilter::create(GuidedFilter::kSinglePass);
        ASSERT_NE(filter, nullptr);
        std::vector<uint8_t> pixels = solid(64, 204, 153, 128, 255);
        for (int y = 0; y < 8; ++y) {
            for (int x = 4; x < 8; ++x) {
                uint8_t* p = &pixels[(y * 8 + x) * 4];
                // The right half (x 4..7) becomes a darker tone, which puts a vertical edge
                // between x 3 and x 4.
                p[0] = 120, p[1] = 80, p[2] = 60;
            }
        }
        const std::vector<uint8_t> out = run(filter, 8, 8, {pixels});
        // Byte +3 is alpha, which holds a. Texel (3, 3) sits directly beside the edge.
        EXPECT_GT(out[(3 * 8 + 3) * 4 + 3], 200);  // beside the edge
        // Texel (3, 0) is three texels further from the edge, so it must keep less contrast than
        // (3, 3).
        EXPECT_LT(out[(3 * 8 + 0) * 4 + 3], out[(3 * 8 + 3) * 4 + 3]);
        filter->release();
    });
}

TEST_F(SmoothingStagesTest, GuidedSettersAndPropertiesKeepTheirRanges) {
    on_gl([&] {
        // Modes 0 and 1 are refused with a null result.
        EXPECT_EQ(GuidedFilter::create(0), nullptr);
        EXPECT_EQ(GuidedFilter::create(1), nullptr);
        GuidedFilter* filter = GuidedFilter::create(GuidedFilter::kSinglePass);
        ASSERT_NE(filter, nullptr);
        // The defaults are smooth 0.5 and winsize 2.
        EXPECT_FLOAT_EQ(filter->get_smooth(), 0.5f);
        EXPECT_EQ(filter->get_winsize(), 2);
        ae::PropertyHelper* properties = filter->get_property_helper();
        // Out-of-range smooth values are clamped to [0, 1] while set_property still succeeds: 1.4
        // gives 1.0 and -0.3 gives 0.0.
        ASSERT_TRUE(properties->set_property("smooth", 1.4f));
        EXPECT_FLOAT_EQ(filter->get_smooth(), 1.0f);
        ASSERT_TRUE(properties->set_property("smooth", -0.3f));
        EXPECT_FLOAT_EQ(filter->get_smooth(), 0.0f);
        ASSERT_TRUE(properties->set_property("winsize", 3));
        EXPECT_EQ(filter->get_winsize(), 3);
        ASSERT_TRUE(properties->set_property("winsize", -1));
        // A negative winsize gives 2, not the 3 set just before.
        EXPECT_EQ(filter->get_winsize(), 2);
        filter->release();
    });
}

// One white texel in a black row (or column) through one pass of the box blur.
std::vector<uint8_t> white_dot(int width, int height, int x, int y) {
    // Black opaque texels. Only the RGB of the chosen texel turns white, and its alpha stays 255.
    std::vector<uint8_t> pixels = solid(width * height, 0, 0, 0, 255);
    uint8_t* p = &pixels[(y * width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    return pixels;
}

TEST_F(SmoothingStagesTest, BoxBlurSpreadsAWhiteTexelOverFiveTexelsOfItsAxis) {
    constexpr int kLength = 16;
    on_gl([&] {
        // Both passes are checked on a texture one texel thick, so index i always runs along the
        // pass's axis.
        for (int direction : {ae::MeanBlurMonoFilter::kHorizontal, ae::MeanBlurMonoFilter::kVertical}) {
            SCOPED_TRACE(direction);
            ae::MeanBlurMonoFilter* pass = ae::MeanBlurMonoFilter::create(direction);
            ASSERT_NE(pass, nullptr);
            // Winsize 4 averages 5 texels, the centre plus 2 on each side.
            pass->set_winsize(4);
            const bool horizontal = direction == ae::MeanBlurMonoFilter::kHorizontal;
            const int width = horizontal ? kLength : 1;
            const int height = horizontal ? 1 : kLength;
            const std::vector<uint8_t> out = run(pass, width, height, {white_dot(width, height, horizontal ? 8 : 0, horizontal ? 0 : 8)});
            for (int i = 0; i < kLength; ++i) {
                // Texels within 2 of the dot at 8 get 255 / 5 = 51, and all others get 0.
                const int expected = std::abs(i - 8) <= 2 ? 51 : 0;
                EXPECT_NEAR(out[i * 4], expected, 1) << "texel " << i;
                EXPECT_EQ(out[i * 4 + 3], 255);
            }
            pass->release();
        }
    });
}

TEST_F(SmoothingStagesTest, BoxBlurGroupAveragesABoxAndSmallSizesBlurWithTwoSamples) {
    on_gl([&] {
        MeanBlurFilter* blur = MeanBlurFilter::create(4);
        ASSERT_NE(blur, nullptr);
        // The group's output comes from its vertical pass, which runs after the horizontal one.
        EXPECT_EQ(blur->get_terminal_filter(), blur->get_vertical_pass());
        std::vector<uint8_t> out = run(blur, 16, 16, {white_dot(16, 16, 8, 8)});
        // 255 / 25 in the 5 x 5 box, nothing outside it.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The two passes give 255 / 5 / 5 = 10.2, which rounds to 10 inside the 5 x 5 box
                // around (8, 8).
                const int expected = (std::abs(x - 8) <= 2 && std::abs(y - 8) <= 2) ? 10 : 0;
                EXPECT_NEAR(out[(y * 16 + x) * 4], expected, 1) << x << "," << y;
            }
        }
        blur->release();

        // Box sizes 0 and 1 both set each pass's winsize to 1, but box_size keeps the value passed
        // to create.
        for (int box : {0, 1}) {
            MeanBlurFilter* small = MeanBlurFilter::create(box);
            ASSERT_NE(small, nullptr);
            EXPECT_EQ(small->get_horizontal_pass()->get_winsize(), 1);
            EXPECT_EQ(small->get_vertical_pass()->get_winsize(), 1);
            int stored = -1;
            ASSERT_TRUE(small->get_property_helper()->get_property("box_size", stored));
            EXPECT_EQ(stored, box);
            // Setting box_size later goes straight to the passes: 6 gives winsize 6.
            ASSERT_TRUE(small->get_property_helper()->set_property("box_size", 6));
            EXPECT_EQ(small->get_vertical_pass()->get_winsize(), 6);
            small->release();
        }
    });
}

TEST_F(SmoothingStagesTest, HighpassMapIsTheAmplifiedSquaredDifferenceCappedAtOne) {
    // Per channel: frame, blurred copy, expected map byte (((a - b) / 255 * 7.07)^2 * 255).
    const uint8_t channels[3][3] = {{130, 120, 20}, {100, 100, 0}, {60, 140, 255}};
    on_gl([&] {
        HighpassFilter* highpass = HighpassFilter::create();
        ASSERT_NE(highpass, nullptr);
        // Input 0 is the frame and input 1 is its blurred copy. Both are flat 2 x 2 textures.
        const std::vector<uint8_t> out = run(highpass, 2, 2,
                                             {solid(4, channels[0][0], channels[1][0], channels[2][0], 255),
                                              solid(4, channels[0][1], channels[1][1], channels[2][1], 255)});
        ASSERT_EQ(out.size(), 16u);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], channels[c][2], 2) << "channel " << c;
        // Alpha stays opaque.
        EXPECT_EQ(out[3], 255);
        highpass->release();
    });
}

}  // namespace

/*
 * Tests the Gaussian blur in two layers. First, the free kernel functions (radius from sigma,
 * normalised weights, and weights folded into pairs) are checked against kernel_tap, a direct
 * evaluation of the curve. Then the one-axis pass and the two-pass group are run on the GL thread
 * through run_frame, and their captured pixels are compared with the same curve. The property
 * tests compare program pointers to tell a rebuild from a no-op. Two tests cover the paths where a
 * pass ends with radius 0 or with no program and must hand its input on unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_mono_filter.h"
#include "engine/image-proc/filter_mgr/gaussian_kernel.h"
#include "pipeline_fixture.h"

namespace {

using ae::Filter;
using ae::GaussianBlurFilter;
using ae::GaussianBlurMonoFilter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;

// Counts overlapping matches, since each search resumes one character after the last hit rather
// than after the whole match.
int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A black square image with one white line through texel `at`, vertical or horizontal.
std::vector<uint8_t> line_image(int size, int at, bool vertical) {
    // RGBA at four bytes a texel, row-major with row 0 first; alpha stays opaque so only the
    // colour channels carry the line.
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            // Tests the column when vertical and the row otherwise, so exactly one line of texels
            // is 255.
            const uint8_t value = (vertical ? x : y) == at ? 255 : 0;
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    return pixels;
}

// Tap `i` of the normalised kernel of `radius` and `sigma`, straight from the Gaussian, so that the
// pixel tests hold the generators to the curve rather than to their own arithmetic.
double kernel_tap(int i, int radius, double sigma) {
    // Unnormalised bell; dividing by its sum over -radius..radius makes the 2·radius+1 taps add to
    // 1. For radius 4 and sigma 2 the sum is about 4.898, so tap 0 is about 0.2042.
    auto bell = [sigma](int d) { return std::exp(-double(d) * d / (2.0 * sigma * sigma)); };
    double sum = 0.0;
    for (int d = -radius; d <= radius; ++d) sum += bell(d);
    // Taps beyond the radius are 0, which lets the profile test check the black margin past the
    // kernel's reach.
    return std::abs(i) <= radius ? bell(i) / sum : 0.0;
}

TEST(GaussianKernel, RadiusFollowsSigma) {
    const struct {
        float sigma;
        int radius;
    } cases[] = {{1, 4}, {2, 6}, {3, 8}, {5, 12}, {10, 22}, {0.4f, 0}, {0.0f, 0}, {-3.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(ae::gaussian_radius_for_sigma(c.sigma), c.radius) << c.sigma;
}

TEST(GaussianKernel, WeightsFollowTheCurveAndOddRadiusDropsTheMissingTap) {
    for (int radius : {1, 4, 5, 16}) {
        const std::vector<float> weights = ae::gaussian_weights(radius, 2.0f);
        // Only the centre and one side are kept: radius + 1 weights, with tap i at index i.
        ASSERT_EQ(weights.size(), static_cast<size_t>(radius) + 1);
        for (int i = 0; i <= radius; ++i) {
            EXPECT_NEAR(weights[static_cast<size_t>(i)], kernel_tap(i, radius, 2.0), 1e-6) << radius << " tap " << i;
        }
        const std::vector<ae::GaussianTapPair> pairs = ae::gaussian_tap_pairs(weights);
        // Taps 1..radius are folded two at a time, so an odd radius leaves one over; (radius+1)/2
        // counts it, e.g. radius 5 gives 3 pairs.
        ASSERT_EQ(pairs.size(), static_cast<size_t>((radius + 1) / 2));
        if (radius % 2 == 1) {
            // The lone last tap of an odd radius keeps its own weight and sits at its own distance
            // instead of being blended with a neighbour.
            EXPECT_FLOAT_EQ(pairs.back().weight, weights.back());
            EXPECT_FLOAT_EQ(pairs.back().offset, static_cast<float>(radius));
        }
    }
    // Radius 0 and sigma 0 both yield no weights at all, not a single tap of weight 1.
    EXPECT_TRUE(ae::gaussian_weights(0, 2.0f).empty());
    EXPECT_TRUE(ae::gaussian_weights(4, 0.0f).empty());
}

using GaussianBlurTest = ae::test::FilterGLTest;

// One frame shows `filter` handing its input on unchanged; render thread only.
void expect_copies(Filter* filter) {
    // The output must equal the input byte for byte, so any resampling or rounding on the copy
    // path fails the check.
    const std::vector<uint8_t> image = ae::test::position_image(16, 16);
    TextureObject* input = make_texture(16, 16, image);
    CaptureTarget sink;
    ae::test::run_frame(filter, input, ae::ROTATION_NONE, sink);
    EXPECT_EQ(sink.pixels, image);
    input->release(true);
}

TEST_F(GaussianBlurTest, DefaultPassTextHoldsThePairedKernel) {
    on_gl([] {
        GaussianBlurMonoFilter* pass = GaussianBlurMonoFilter::create(0, 4, 2.0f);
        ASSERT_NE(pass, nullptr);
        ASSERT_NE(pass->get_program(), nullptr);
        const std::string fragment = pass->paired_blur_fragment_shader(4, 2.0f);
        const std::string vertex = pass->paired_blur_vertex_shader(4, 2.0f);
        // 0.204164 is kernel_tap(0, 4, 2.0), the centre tap sampled once at the unshifted
        // coordinate.
        EXPECT_NE(fragment.find("blur_coordinates[0]) * 0.204164"), std::string::npos) << fragment;
        // 0.304005 is taps 1 and 2 together (about 0.1802 + 0.1238), once for each side; 0.093913
        // is taps 3 and 4 in the same way.
        EXPECT_EQ(count_of(fragment, "* 0.304005;"), 2) << fragment;
        EXPECT_EQ(count_of(fragment, "* 0.093913;"), 2) << fragment;
        // 1.407333 is where the pair's single sample lands: (1·0.1802 + 2·0.1238) / 0.3040, so
        // linear filtering between texels 1 and 2 returns their weighted sum. 3.294215 is the same
        // for taps 3 and 4.
        EXPECT_NE(vertex.find("+ texel_spacing * 1.407333"), std::string::npos) << vertex;
        EXPECT_NE(vertex.find("- texel_spacing * 1.407333"), std::string::npos) << vertex;
        EXPECT_NE(vertex.find("+ texel_spacing * 3.294215"), std::string::npos) << vertex;
        EXPECT_NE(vertex.find("- texel_spacing * 3.294215"), std::string::npos) << vertex;
        // Five coordinates: the centre plus one per side for each of the two pairs.
        EXPECT_NE(vertex.find("blur_coordinates[5]"), std::string::npos);

        // Radius 16 keeps seven pairs in varyings and computes the eighth in the fragment stage.
        const std::string wide_vertex = pass->paired_blur_vertex_shader(16, 2.0f);
        const std::string wide_fragment = pass->paired_blur_fragment_shader(16, 2.0f);
        // Eight pairs would need 17 coordinates; the array holds 15, the centre and seven pairs
        // per side.
        EXPECT_NE(wide_vertex.find("blur_coordinates[15];"), std::string::npos);
        // The eighth pair's offset is added to and subtracted from the centre coordinate once each
        // in the fragment text.
        EXPECT_EQ(count_of(wide_fragment, "blur_coordinates[0] + texel_spacing"), 1);
        EXPECT_EQ(count_of(wide_fragment, "blur_coordinates[0] - texel_spacing"), 1);

        // The standard generators take one sample per tap.
        EXPECT_EQ(count_of(pass->standard_blur_fragment_shader(4, 2.0f), "texture2D"), 9);

        // Odd radii and radii past the varying limit build.
        for (int radius : {5, 13, 16}) {
            // Each set_radius rebuilds at once, because this runs with a GL context.
            pass->set_radius(radius);
            EXPECT_NE(pass->get_program(), nullptr) << radius;
            EXPECT_EQ(pass->get_radius(), radius);
        }
        pass->release();
    });
}

TEST_F(GaussianBlurTest, SigmaPropertyRebuildsOnlyOnChange) {
    on_gl([] {
        GaussianBlurFilter* group = GaussianBlurFilter::create(4, 2.0f);
        ASSERT_NE(group, nullptr);
        ae::PropertyHelper* properties = group->get_property_helper();
        GaussianBlurMonoFilter* passes[] = {group->get_horizontal_pass(), group->get_vertical_pass()};
        const void* programs[] = {passes[0]->get_program(), passes[1]->get_program()};

        // Setting sigma to its current value keeps both program pointers, which shows that nothing
        // was recompiled.
        EXPECT_TRUE(properties->set_property("sigma", 2.0f));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(passes[i]->get_program(), programs[i]);
            EXPECT_EQ(passes[i]->get_radius(), 4);
        }
        EXPECT_TRUE(properties->set_property("radius", 4));
        for (int i = 0; i < 2; ++i) EXPECT_EQ(passes[i]->get_program(), programs[i]);

        // 2.4 is stored as 2.0 and the radius moves to 6, the value RadiusFollowsSigma gives for
        // sigma 2.
        EXPECT_TRUE(properties->set_property("sigma", 2.4f));
        for (GaussianBlurMonoFilter* pass : passes) {
            EXPECT_EQ(pass->get_radius(), 6);
            EXPECT_EQ(pass->get_sigma(), 2.0f);
            EXPECT_NE(pass->get_program(), nullptr);
        }

        // A sigma rounding below 1 leaves plain copies.
        EXPECT_TRUE(properties->set_property("sigma", 0.4f));
        for (GaussianBlurMonoFilter* pass : passes) EXPECT_EQ(pass->get_radius(), 0);
        // With radius 0 in both passes, the group as a whole must return its input exactly.
        expect_copies(group);
        group->release();
    });
}

TEST_F(GaussianBlurTest, LineComesOutAsTheKernelProfile) {
    constexpr int kSize = 48;
    constexpr int kLine = 24;
    // Radius 5 exercises the odd leftover tap, and 16 the pair computed in the fragment stage.
    for (int radius : {4, 5, 16}) {
        for (bool vertical : {true, false}) {
            on_gl([&] {
                GaussianBlurFilter* group = GaussianBlurFilter::create(4, 2.0f);
                ASSERT_NE(group, nullptr);
                // Only the radius changes; sigma stays 2, so kernel_tap(d, radius, 2.0) describes
                // both passes.
                group->get_property_helper()->set_property("radius", radius);
                TextureObject* input = make_texture(kSize, kSize, line_image(kSize, kLine, vertical));
                CaptureTarget sink;
                ae::test::run_frame(group, input, ae::ROTATION_NONE, sink);
                ASSERT_EQ(sink.width, kSize);
                // Across the line, in the middle of its length. The centre tap is 0.2 of the line
                // at sigma 2, so a tap off by a tenth of its weight misses by 5 levels.
                for (int d = -radius - 2; d <= radius + 2; ++d) {
                    // Along the line each pass sums a constant column with weights adding to 1, so
                    // only the cross direction changes and the read-out is the 1-D kernel. Two
                    // texels past the radius on each side must stay black, and the span 24 ± 18
                    // stays inside the 48-texel image.
                    const int x = vertical ? kLine + d : kSize / 2;
                    const int y = vertical ? kSize / 2 : kLine + d;
                    // Red channel of texel (x, y); green and blue hold the same value.
                    const int got = sink.pixels[(static_cast<size_t>(y) * kSize + x) * 4];
                    EXPECT_NEAR(got, 255.0 * kernel_tap(d, radius, 2.0), 2.0)
                        << "radius " << radius << " vertical " << vertical << " d " << d;
                }
                input->release(true);
                group->release();
            });
        }
    }
}

TEST_F(GaussianBlurTest, TexelScaleShrinksBothPassesAndTheOutput) {
    on_gl([] {
        GaussianBlurFilter* group = GaussianBlurFilter::create(4, 2.0f);
        ASSERT_NE(group, nullptr);
        // A scale of 0.5 halves every stage: a 720 x 1280 input comes out 360 x 640 from the
        // horizontal pass, the vertical pass and the group.
        group->get_property_helper()->set_property("texel_scale", 0.5f);
        CaptureTarget horizontal(false);
        CaptureTarget vertical(false);
        // Extra targets on the inner passes expose each intermediate size; they are removed before
        // the group is released.
        group->get_horizontal_pass()->add_target(&horizontal);
        group->get_vertical_pass()->add_target(&vertical);
        TextureObject* input = make_texture(720, 1280, std::vector<uint8_t>(720 * 1280 * 4, 128));
        CaptureTarget sink(false);
        ae::test::run_frame(group, input, ae::ROTATION_NONE, sink);
        for (const CaptureTarget* capture : {&horizontal, &vertical, &sink}) {
            EXPECT_EQ(capture->width, 360);
            EXPECT_EQ(capture->height, 640);
        }
        group->get_horizontal_pass()->remove_target(&horizontal);
        group->get_vertical_pass()->remove_target(&vertical);
        input->release(true);
        group->release();
    });
}

TEST_F(GaussianBlurTest, TurnedInputIsBlurredAcrossTheTurnedAxis) {
    constexpr int kSize = 32;
    on_gl([] {
        // A horizontal line turned a quarter stands upright: the horizontal pass must cross it,
        // which means stepping along the input texture's vertical axis.
        GaussianBlurMonoFilter* pass = GaussianBlurMonoFilter::create(0, 4, 2.0f);
        ASSERT_NE(pass, nullptr);
        TextureObject* input = make_texture(kSize, kSize, line_image(kSize, kSize / 2, false));
        CaptureTarget sink;
        ae::test::run_frame(pass, input, ae::ROTATION_QUARTER, sink);
        // Row 16 lies in the middle of the turned line's length, so it crosses the blurred line
        // once.
        const auto row = sink.pixels.begin() + static_cast<long>(kSize / 2) * kSize * 4;
        int peak = 0;
        int sum = 0;
        for (int x = 0; x < kSize; ++x) {
            peak = std::max<int>(peak, row[x * 4]);
            sum += row[x * 4];
        }
        // The brightest texel is the centre tap, about 0.2042·255 ≈ 52, and the row sums to about
        // 255 because the weights add to 1.
        EXPECT_NEAR(peak, 255.0 * kernel_tap(0, 4, 2.0), 2.0);
        EXPECT_NEAR(sum, 255, 10);
        input->release(true);
        pass->release();
    });
}

TEST_F(GaussianBlurTest, SetWithoutAContextRebuildsAtTheNextFrame) {
    GaussianBlurFilter* group = nullptr;
    on_gl([&] { group = GaussianBlurFilter::create(4, 2.0f); });
    ASSERT_NE(group, nullptr);
    const void* program = group->get_horizontal_pass()->get_program();
    // This thread has no GL context: nothing may be compiled here.
    group->set_radius(0);
    // The old program stays in place until a frame runs on the GL thread.
    EXPECT_EQ(group->get_horizontal_pass()->get_program(), program);
    on_gl([&] {
        // The deferred radius 0 takes effect in this frame, so the group copies.
        expect_copies(group);
        group->release();
    });
}

// A pass whose fragment text does not compile for any radius but 4.
class UnbuildableBlur : public GaussianBlurMonoFilter {
public:
    // Built with radius 4, the only radius whose fragment text is real.
    UnbuildableBlur() : GaussianBlurMonoFilter(HORIZONTAL, 4, 2.0f) {}
    std::string paired_blur_fragment_shader(int radius, float sigma) override {
        return radius == 4 ? GaussianBlurMonoFilter::paired_blur_fragment_shader(radius, sigma) : "not a shader";
    }
};

TEST_F(GaussianBlurTest, PassWhoseRebuildFailsHandsItsInputOn) {
    on_gl([] {
        auto* pass = new UnbuildableBlur();
        ASSERT_TRUE(pass->init());
        pass->set_radius(6);
        // The failed rebuild leaves no program rather than keeping the radius-4 one.
        EXPECT_EQ(pass->get_program(), nullptr);
        // Without a program, the pass still renders as a copy of its input.
        expect_copies(pass);
        pass->release();
    });
}

TEST_F(GaussianBlurTest, RegisteredByClassName) {
    // Both registrations run before Filter::create, which finds the class by its name.
    ae::EffectFilterRegisterHelper::get_instance();
    ae::FilterManager::register_filter_class();
    on_gl([] {
        Filter* filter = Filter::create("GaussianBlurFilter");
        auto* group = dynamic_cast<GaussianBlurFilter*>(filter);
        ASSERT_NE(group, nullptr);
        // A group created by name takes radius 4 and sigma 2.
        EXPECT_EQ(group->get_horizontal_pass()->get_radius(), 4);
        EXPECT_EQ(group->get_vertical_pass()->get_sigma(), 2.0f);
        filter->release();
    });
}

}  // namespace

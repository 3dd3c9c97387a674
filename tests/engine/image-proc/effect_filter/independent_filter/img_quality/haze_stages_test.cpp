/*
 * Runs the stages from haze_stages.h one frame at a time over flat 16 x 16 textures and compares
 * their flat output with values worked out by hand. run binds each colour, in order, to input slot
 * k, renders into a CaptureTarget and returns the captured size and pixels. expect_flat then
 * checks every byte against the expected RGBA within a tolerance. The cases cover the grey and
 * dark-channel reductions, the transmission estimate, its guided refinement, and the final
 * division of the image by its transmission.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_stages.h"
#include "filter_fixture.h"

namespace {

using ae::Filter;
using ae::test::CaptureTarget;
using ae::test::solid;

constexpr int kSize = 16;

struct Rgba {
    uint8_t r, g, b, a;
};

// What a stage handed on: its size and pixels.
struct Output {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class HazeStageTest : public ae::test::FilterGLTest {
protected:
    // One frame of `stage` over flat kSize x kSize inputs of the given colours; render thread only.
    static Output run(Filter* stage, const std::vector<Rgba>& inputs) {
        std::vector<ae::TextureObject*> textures;
        for (size_t k = 0; k < inputs.size(); ++k) {
            const Rgba& c = inputs[k];
            textures.push_back(ae::test::make_texture(kSize, kSize, solid(kSize * kSize, c.r, c.g, c.b, c.a)));
            // Input k goes to slot k, so the order of the colours decides which texture a stage
            // reads as image, guide or estimate.
            stage->set_input_texture_object(textures.back(), ae::ROTATION_NONE, static_cast<int>(k));
        }
        CaptureTarget sink;
        stage->add_target(&sink);
        stage->update(1);
        stage->remove_target(&sink);
        for (ae::TextureObject* texture : textures) texture->release(true);
        return {sink.width, sink.height, sink.pixels};
    }
};

// Byte k is compared with channel k % 4 of the expected colour; an empty capture fails first, so a
// stage that drew nothing cannot pass.
void expect_flat(const Output& sink, const std::vector<double>& rgba, double tolerance, const std::string& name) {
    ASSERT_FALSE(sink.pixels.empty()) << name;
    for (size_t k = 0; k < sink.pixels.size(); ++k) {
        EXPECT_NEAR(sink.pixels[k], rgba[k % 4], tolerance) << name << ", byte " << k;
    }
}

TEST_F(HazeStageTest, GreyAndDarkChannelDrawAtAQuarterOfTheirInput) {
    struct Case {
        std::string name;
        std::function<Filter*()> create;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"grey", [] { return static_cast<Filter*>(ae::GrayFilter::create()); }, {90, 90, 90, 200}},
        {"dark channel", [] { return static_cast<Filter*>(ae::MinPipeFilter::create()); }, {30, 30, 30, 200}},
    };
    for (const Case& c : cases) {
        on_gl([&] {
            Filter* stage = c.create();
            ASSERT_NE(stage, nullptr);
            // From (30, 90, 150, 200) the grey stage gives 90, which is both the mean of the three
            // colours and the green value. The dark channel gives 30, their minimum. Alpha 200
            // passes through, and the 16 x 16 input comes out 4 x 4.
            const Output sink = run(stage, {{30, 90, 150, 200}});
            EXPECT_EQ(sink.width, kSize / 4);
            EXPECT_EQ(sink.height, kSize / 4);
            expect_flat(sink, c.expected, 1, c.name);
            stage->release();
        });
    }
}

TEST_F(HazeStageTest, ErodeGivesAFiniteTransmissionAgainstWhiteLight) {
    struct Case {
        uint8_t dark;
        double expected;  // 1 - 0.95 * dark, in levels
    };
    // Black stays fully transmitted; white keeps the 0.05 floor; mid grey is 0.523.
    const Case cases[] = {{0, 255}, {255, 12.75}, {128, 255 * (1 - 0.95 * 128 / 255.0)}};
    for (const Case& c : cases) {
        on_gl([&] {
            ae::ErodeFilter* stage = ae::ErodeFilter::create();
            ASSERT_NE(stage, nullptr);
            // A freshly created stage starts with atom 1.
            EXPECT_EQ(stage->atom(), 1.0f);
            const double e = c.expected;
            // The dark value fills all four channels, alpha included, and every output channel is
            // compared with the same level; for 128 that is 255 - 0.95 * 128 = 133.4.
            expect_flat(run(stage, {{c.dark, c.dark, c.dark, c.dark}}), {e, e, e, e}, 1, "dark " + std::to_string(c.dark));
            stage->release();
        });
    }
}

TEST_F(HazeStageTest, GuidedTransmissionFollowsAFlatEstimateAboveItsFloor) {
    struct Case {
        uint8_t transmission;
        double expected;
    };
    // A flat guide has no variance: the output is the mean estimate, raised to at least 0.2.
    const Case cases[] = {{26, 51}, {153, 153}};
    for (const Case& c : cases) {
        on_gl([&] {
            ae::GuidedFinalFilter* stage = ae::GuidedFinalFilter::create();
            ASSERT_NE(stage, nullptr);
            const uint8_t t = c.transmission;
            const double e = c.expected;
            // Slot 0 holds a flat 128 guide and slot 1 the estimate. 26 / 255 is about 0.10, under
            // the floor, so the output is 0.2 * 255 = 51, while 153 (0.6) passes unchanged.
            expect_flat(run(stage, {{128, 128, 128, 255}, {t, t, t, 255}}), {e, e, e, 255}, 1,
                        "transmission " + std::to_string(t));
            stage->release();
        });
    }
}

TEST_F(HazeStageTest, MergeDividesTheImageByItsTransmission) {
    struct Case {
        float atom, blend;
    };
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.1f}, {0.0f, 0.0f}};
    const double image = 128 / 255.0;
    const double transmission = 133 / 255.0;
    for (const Case& c : cases) {
        on_gl([&] {
            ae::GuidedFinalMergeFilter* stage = ae::GuidedFinalMergeFilter::create();
            ASSERT_NE(stage, nullptr);
            stage->set_atom(c.atom);
            stage->set_blend(c.blend);
            // With atom 1 and blend 0: 0.502 / 0.522 is about 0.962, or 245 levels. Atom 0.5
            // averages that with the image, about 187. Blend 0.1 gives 0.402 / 0.622, about 0.647
            // or 165 levels. Atom 0 returns the image, 128.
            const double dehazed = (image - c.blend) / (transmission + c.blend);
            const double e = std::fmin(1.0, dehazed * c.atom + image * (1 - c.atom)) * 255;
            // Alpha 180 is expected from the image in slot 0, not the 255 of the transmission in
            // slot 1.
            expect_flat(run(stage, {{128, 128, 128, 180}, {133, 133, 133, 255}}), {e, e, e, 180}, 3,
                        "atom " + std::to_string(c.atom) + " blend " + std::to_string(c.blend));
            stage->release();
        });
    }
}

}  // namespace

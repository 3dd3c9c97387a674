/*
 * Runs the tune-colour filter group end to end on the GL thread. The tests cover haze switching,
 * the haze stages on a flat grey frame, property conversion into the colour stage, curve
 * properties, creation through the registry, and pass-through on neutral settings. Each test
 * builds a filter inside on_gl, pushes a solid or position frame through run_frame, and checks the
 * bytes a CaptureTarget sink received. Sinks attached to inner stages before the frame collect
 * those stages' outputs during the same update. Each filter is released inside the same on_gl call
 * that made it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/haze_stages.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "support/test_support.h"
#include "tune_color_fixture.h"

namespace {

using ae::Filter;
using ae::HazeFilter;
using ae::TuneColorFilter;
using ae::TuneColorQualityFilter;
using ae::test::CaptureTarget;

// Side of every frame: solid() is asked for kSize * kSize pixels, and outputs are checked at kSize
// * kSize * 4 bytes.
constexpr int kSize = 64;

// One frame of `filter` over `pixels` (kSize x kSize); what each extra sink saw is kept in it.
std::vector<uint8_t> run_frame(Filter* filter, const std::vector<uint8_t>& pixels) {
    // The input texture is made per call and released after the frame. The sink is detached after
    // update, so the filter keeps no pointer to this stack object once the function returns.
    ae::TextureObject* input = ae::test::make_texture(kSize, kSize, pixels);
    filter->set_input_texture_object(input, ae::ROTATION_NONE, 0);
    CaptureTarget sink;
    filter->add_target(&sink);
    // One update draws the frame and delivers it to every attached target, including sinks the
    // caller placed on inner stages.
    filter->update(1);
    filter->remove_target(&sink);
    input->release(true);
    return sink.pixels;
}

using TuneColorGroupTest = ae::test::TuneColorTest;

// The haze stage starts off. The cases switch it on, off, on again and then give a negative atom,
// so its state must follow the latest value, and zero or below must turn it off.
TEST_F(TuneColorGroupTest, HazeIsOnExactlyWhileItsAtomIsAboveZero) {
    on_gl([] {
        TuneColorFilter* filter = TuneColorFilter::create();
        ASSERT_NE(filter, nullptr);
        HazeFilter* haze = filter->haze_stage();
        EXPECT_FALSE(haze->is_enable());
        const struct {
            float atom;
            bool enabled;
        } cases[] = {{0.5f, true}, {0.0f, false}, {0.5f, true}, {-1.0f, false}};
        for (const auto& c : cases) {
            ASSERT_TRUE(filter->get_property_helper()->set_property("haze_atom", c.atom));
            EXPECT_EQ(haze->is_enable(), c.enabled) << "atom " << c.atom;
        }
        filter->release();
    });
}

// A flat grey frame: dark channel 0.502, transmission 1 - 0.95 * 0.502 = 0.523 in every stage
// after the erode window, and the frame over it 0.96. A division by an unset light or a failed
// stage would show as 0 or 255 in one of the sinks.
TEST_F(TuneColorGroupTest, FlatGreyIsDividedByItsTransmission) {
    on_gl([] {
        HazeFilter* haze = HazeFilter::create();
        ASSERT_NE(haze, nullptr);
        haze->set_atom(1.0f);
        // With atom 1 and blend 0, the final frame is expected to be the dehazed value itself
        // (245), not a mix with the 128 input.
        haze->set_blend(0.0f);
        struct Stage {
            const char* name;
            Filter* filter;
            double expected;
            CaptureTarget sink;
        } stages[] = {{"grey", haze->gray_stage(), 128, {}},        {"dark channel", haze->min_stage(), 128, {}},
                      {"erode", haze->erode_stage(), 133.4, {}},    {"guided", haze->guided_stage(), 133.4, {}},
                      {"blur", haze->blur_stage(), 133.4, {}}};
        // Sinks go on before the frame so each stage's own output is captured during the single
        // update inside run_frame.
        for (Stage& s : stages) s.filter->add_target(&s.sink);
        const std::vector<uint8_t> out = run_frame(haze, ae::test::solid(kSize * kSize, 128, 128, 128, 255));
        for (Stage& s : stages) {
            s.filter->remove_target(&s.sink);
            ASSERT_FALSE(s.sink.pixels.empty()) << s.name;
            // Only the first channel of each pixel is checked, since a flat grey input is expected
            // to give uniform stage outputs; 133.4 is 0.523 * 255.
            for (size_t k = 0; k < s.sink.pixels.size(); k += 4) {
                ASSERT_NEAR(s.sink.pixels[k], s.expected, 2) << s.name << ", byte " << k;
            }
        }
        ASSERT_EQ(out.size(), static_cast<size_t>(kSize * kSize * 4));
        for (size_t k = 0; k < out.size(); ++k) {
            // Alpha stays 255 while each colour channel is 128 / 0.523, about 245.
            ASSERT_NEAR(out[k], k % 4 == 3 ? 255 : 245, 3) << "byte " << k;
        }
        haze->release();
    });
}

// Each property reaches one colour-stage uniform. Brightness, contrast, saturation and curve
// intensity pass through unchanged, and tint 50 becomes 0.5. Temperature maps 6000 to 0.06 and
// 4000 to -0.4: 0.00006 per kelvin above 5000 and 0.0004 per kelvin below.
TEST_F(TuneColorGroupTest, PropertiesReachTheColourStageConverted) {
    on_gl([] {
        TuneColorFilter* filter = TuneColorFilter::create();
        ASSERT_NE(filter, nullptr);
        ae::PropertyHelper* helper = filter->get_property_helper();
        const struct {
            const char* name;
            float value;
            TuneColorQualityFilter::Uniform uniform;
            float expected;
        } cases[] = {
            {"intensity_brightness", 0.25f, TuneColorQualityFilter::UNIFORM_BRIGHTNESS, 0.25f},
            {"intensity_contrast", 2.0f, TuneColorQualityFilter::UNIFORM_CONTRAST, 2.0f},
            {"intensity_saturation", 0.5f, TuneColorQualityFilter::UNIFORM_SATURATION, 0.5f},
            {"intensity_temperature", 6000.0f, TuneColorQualityFilter::UNIFORM_TEMPERATURE, 0.06f},
            {"intensity_temperature", 4000.0f, TuneColorQualityFilter::UNIFORM_TEMPERATURE, -0.4f},
            {"intensity_tint", 50.0f, TuneColorQualityFilter::UNIFORM_TINT, 0.5f},
            {"intensity_curve", 0.75f, TuneColorQualityFilter::UNIFORM_CURVE_INTENSITY, 0.75f},
        };
        for (const auto& c : cases) {
            ASSERT_TRUE(helper->set_property(c.name, c.value)) << c.name;
            EXPECT_NEAR(filter->color_stage()->uniform_value(c.uniform), c.expected, 1e-5) << c.name;
        }
        // Hue wraps by whole turns and is stored in radians: 370 degrees becomes 10 degrees, about
        // 0.1745.
        ASSERT_TRUE(helper->set_property("intensity_hue", 370));
        EXPECT_NEAR(filter->color_stage()->uniform_value(TuneColorQualityFilter::UNIFORM_HUE_ADJUST),
                    10 * 3.14159265 / 180, 1e-5);
        filter->release();
    });
}

// A red curve set through the count and array properties, at full intensity, inverts red.
TEST_F(TuneColorGroupTest, CurvePropertiesShapeTheFrame) {
    // The points (0, 255) and (255, 0) map each red level x to 255 - x, so red 40 becomes 215.
    // Green and blue have no curve of their own and keep 100 and 160.
    on_gl([] {
        TuneColorFilter* filter = TuneColorFilter::create();
        ASSERT_NE(filter, nullptr);
        ae::PropertyHelper* helper = filter->get_property_helper();
        const float inverse[] = {0, 255, 255, 0};
        // The point count is set before the point array, in the same order set_inverse_red_curve
        // uses on the stage directly.
        ASSERT_TRUE(helper->set_property("red_curve_points_count", 2));
        ASSERT_TRUE(helper->set_property_array("red_curve_points", inverse, 4));
        ASSERT_TRUE(helper->set_property("intensity_curve", 1.0f));
        const std::vector<uint8_t> in = ae::test::solid(kSize * kSize, 40, 100, 160, 255);
        const std::vector<uint8_t> out = run_frame(filter, in);
        ASSERT_EQ(out.size(), in.size());
        for (size_t k = 0; k < out.size(); k += 4) {
            ASSERT_NEAR(out[k], 215, 2) << "pixel " << k / 4;
            ASSERT_NEAR(out[k + 1], 100, 2) << "pixel " << k / 4;
            ASSERT_NEAR(out[k + 2], 160, 2) << "pixel " << k / 4;
        }
        filter->release();
    });
}

// Made by class name, with the values last set readable back from it, and with haze on the
// frame comes out of the colour stage dehazed.
TEST_F(TuneColorGroupTest, TheRegistryMakesItAndHazeRunsBeforeTheColourStage) {
    // Filters are registered first so that Filter::create can find the class by name.
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    on_gl([] {
        Filter* made = Filter::create("TuneColorFilter");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->get_filter_type(), "TuneColorFilter");
        auto* filter = dynamic_cast<TuneColorFilter*>(made);
        ASSERT_NE(filter, nullptr);
        ae::PropertyHelper* helper = filter->get_property_helper();
        // Reading the property back through the same helper must give the last value set.
        ASSERT_TRUE(helper->set_property("intensity_shadows", 0.4f));
        float shadows = 0.0f;
        ASSERT_TRUE(helper->get_property("intensity_shadows", shadows));
        EXPECT_FLOAT_EQ(shadows, 0.4f);
        ASSERT_TRUE(helper->set_property("haze_atom", 1.0f));
        // Brightness -0.25 is 0.25 * 255 = 63.75 levels. It is taken off after the dehaze has
        // lifted 128 to about 245, leaving about 181.
        ASSERT_TRUE(helper->set_property("intensity_brightness", -0.25f));
        const std::vector<uint8_t> out = run_frame(filter, ae::test::solid(kSize * kSize, 128, 128, 128, 255));
        ASSERT_EQ(out.size(), static_cast<size_t>(kSize * kSize * 4));
        for (size_t k = 0; k < out.size(); ++k) {
            ASSERT_NEAR(out[k], k % 4 == 3 ? 255 : 245 - 64, 3) << "byte " << k;
        }
        filter->release();
    });
}

// Untouched, and with only the properties no step reads, the frame passes unchanged.
TEST_F(TuneColorGroupTest, NeutralSettingsLeaveTheFrameUnchanged) {
    const struct {
        const char* name;
        float value;
    } cases[] = {{"", 0.0f}, {"intensity_shadows", 0.8f}, {"intensity_highlights", 0.3f}};
    for (const auto& c : cases) {
        // Each case gets a fresh filter in its own on_gl call, so nothing set in one case carries
        // into the next.
        on_gl([&] {
            TuneColorFilter* filter = TuneColorFilter::create();
            ASSERT_NE(filter, nullptr);
            // An empty name is the untouched case: no property is set.
            if (*c.name) {
                ASSERT_TRUE(filter->get_property_helper()->set_property(c.name, c.value));
            }
            const std::vector<uint8_t> in = ae::test::position_image(kSize, kSize);
            const std::vector<uint8_t> out = run_frame(filter, in);
            // The output is compared byte for byte with the input, alpha included.
            EXPECT_EQ(out, in) << c.name;
            filter->release();
        });
    }
}

}  // namespace

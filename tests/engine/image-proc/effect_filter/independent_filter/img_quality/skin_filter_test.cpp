/*
 * Tests SkinFilter, the group that builds a skin smoothing and whitening graph. It covers
 * registration by class name, which graph the configured skin type and GPU name select, and how
 * properties are routed into the stages and clamped. It also covers what switch_skin_type keeps
 * across a rebuild, how whiten images and look-up bytes reach the merge pass, and the visible
 * effect on noisy skin. The skin type lives in the AREngineConfigs singleton and the GPU name in
 * an override; both are set or reset before each create, whose result depends on them. run feeds
 * one frame into input 0 and returns what the group's exit stage draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/guided_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/mean_blur_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/merge_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/skin/skin_filter.h"
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "filter_fixture.h"
#include "support/lut_images.h"
#include "support/test_support.h"

namespace {

using ae::AREngineConfigs;
using ae::GaussianBlurFilter;
using ae::GuidedFilter;
using ae::MeanBlurFilter;
using ae::SkinFilter;
using MergeFilter = ::MergeFilter;
using ae::test::CaptureTarget;

class SkinFilterTest : public ae::test::FilterGLTest {
protected:
    // Writes CFG_FILTER_SKIN_TYPE into the shared config singleton, where filters created
    // afterwards pick it up.
    static void set_skin_type(int type) { AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_SKIN_TYPE, type); }

    // One frame through the group; what its exit stage hands on.
    std::vector<uint8_t> run(SkinFilter* filter, int width, int height, const std::vector<uint8_t>& pixels) {
        CaptureTarget sink;
        filter->add_target(&sink);
        ae::TextureObject* input = ae::test::make_texture(width, height, pixels);
        filter->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        filter->update(1);
        // The sink is a local, so it is detached before it is destroyed.
        filter->remove_target(&sink);
        input->release(true);
        return sink.pixels;
    }
};

enum class Smoother { guided, gaussian, box };

// Guided and Gaussian are tried first. Anything else is expected to be a MeanBlurFilter; if it is
// not, the EXPECT fails but box is still returned.
Smoother kind_of(ae::Filter* smoother) {
    if (dynamic_cast<GuidedFilter*>(smoother)) return Smoother::guided;
    if (dynamic_cast<GaussianBlurFilter*>(smoother)) return Smoother::gaussian;
    EXPECT_NE(dynamic_cast<MeanBlurFilter*>(smoother), nullptr);
    return Smoother::box;
}

struct GraphCase {
    const char* name;
    int configured;      // CFG_FILTER_SKIN_TYPE, -100 for the default
    const char* gpu;     // substituted GPU name, null for the context's own
    Smoother smoother;
    // The type get_skin_type should report, which can differ from the configured one.
    int skin_type;
};

TEST_F(SkinFilterTest, RegisteredUnderItsClassName) {
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    on_gl([&] {
        // Creation by name relies on the registration notice sent above.
        ae::Filter* filter = ae::Filter::create("SkinFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_NE(dynamic_cast<SkinFilter*>(filter), nullptr);
        filter->release();
    });
}

TEST_F(SkinFilterTest, ConfigurationAndGpuChooseTheGraph) {
    // Negative types count as 1, and 5 reports 5 while building the box graph. The named GPU
    // string turns types 1 and 3 into the Gaussian graph with type 2, but the same string with one
    // more character does not, so it is not matched as a prefix.
    const GraphCase cases[] = {
        {"default", -100, nullptr, Smoother::guided, 1},
        {"type 0", 0, nullptr, Smoother::guided, 0},
        {"negative counts as 1", -4, nullptr, Smoother::guided, 1},
        {"type 2", 2, nullptr, Smoother::gaussian, 2},
        {"type 5 as 3", 5, nullptr, Smoother::box, 5},
        {"named GPU overrides type 1", 1, "Qualcomm Adreno (TM) 330", Smoother::gaussian, 2},
        {"named GPU overrides type 3", 3, "Qualcomm Adreno (TM) 330", Smoother::gaussian, 2},
        {"one more character", 1, "Qualcomm Adreno (TM) 3300", Smoother::guided, 1},
    };
    on_gl([&] {
        for (const GraphCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Destroying the singleton drops the previous case's type, so -100 leaves the default
            // in place.
            AREngineConfigs::destroy_instance();
            if (c.configured != -100) set_skin_type(c.configured);
            // The override is set or cleared on every case, so no GPU name carries over to the
            // next one.
            if (c.gpu) {
                ae::set_gpu_renderer_name_override(c.gpu);
            } else {
                ae::clear_gpu_renderer_name_override();
            }
            SkinFilter* filter = SkinFilter::create();
            ASSERT_NE(filter, nullptr);
            EXPECT_EQ(filter->get_skin_type(), c.skin_type);
            EXPECT_EQ(kind_of(filter->get_smoother()), c.smoother);
            if (c.smoother == Smoother::guided) {
                // Type 0 gives both guided stages a window of 3 and the head copy a quarter scale;
                // other guided types use 2 and 1/6.
                const int winsize = c.skin_type == 0 ? 3 : 2;
                EXPECT_EQ(static_cast<GuidedFilter*>(filter->get_smoother())->get_winsize(), winsize);
                auto* second = dynamic_cast<GuidedFilter*>(filter->get_second_guided());
                ASSERT_NE(second, nullptr);
                EXPECT_EQ(second->get_winsize(), winsize);
                EXPECT_EQ(filter->get_head_copy()->get_texture_scale_x(), c.skin_type == 0 ? 0.25f : 1.0f / 6.0f);
            } else {
                // The Gaussian and box graphs are expected to expose high-pass and face-mask
                // stages.
                EXPECT_NE(filter->get_highpass(), nullptr);
                EXPECT_NE(filter->get_face_mask(), nullptr);
            }
            // The graph draws a frame of the input's size.
            const std::vector<uint8_t> out = run(filter, 24, 24, ae::test::solid(24 * 24, 204, 153, 128, 255));
            EXPECT_EQ(out.size(), 24u * 24 * 4);
            filter->release();
        }
    });
}

struct RoutingCase {
    int skin_type;
    const char* key;
    float value;
    float merge_smooth;  // negative: not checked
    float merge_whiten;
    float guided_smooth;
};

TEST_F(SkinFilterTest, IntensitiesReachTheirStages) {
    // In type 2, smoothing reaches the merge pass at half strength (0.8 becomes 0.4); in type 1 it
    // goes whole to the guided smoother, and merge whiten stays 0. Whitening lands in the merge
    // pass at half strength (0.6 becomes 0.3) in both types.
    const RoutingCase cases[] = {
        {2, "intensity_smooth", 0.8f, 0.4f, 0.0f, -1.0f},
        {1, "intensity_smooth", 0.8f, -1.0f, 0.0f, 0.8f},
        {1, "intensity_white", 0.6f, -1.0f, 0.3f, -1.0f},
        {2, "intensity_white", 0.6f, 0.0f, 0.3f, -1.0f},
    };
    on_gl([&] {
        for (const RoutingCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.key << " type " << c.skin_type);
            AREngineConfigs::destroy_instance();
            set_skin_type(c.skin_type);
            SkinFilter* filter = SkinFilter::create();
            ASSERT_NE(filter, nullptr);
            ASSERT_TRUE(filter->get_property_helper()->set_property(c.key, c.value));
            float stored = 0.0f;
            // The property keeps the value as given; only the stages receive the scaled one.
            ASSERT_TRUE(filter->get_property_helper()->get_property(c.key, stored));
            EXPECT_FLOAT_EQ(stored, c.value);
            if (c.merge_smooth >= 0.0f) EXPECT_FLOAT_EQ(filter->get_merge()->settings.smooth, c.merge_smooth);
            EXPECT_FLOAT_EQ(filter->get_merge()->settings.whiten, c.merge_whiten);
            if (c.guided_smooth >= 0.0f) {
                EXPECT_FLOAT_EQ(static_cast<GuidedFilter*>(filter->get_smoother())->get_smooth(), c.guided_smooth);
            }
            filter->release();
        }
    });
}

TEST_F(SkinFilterTest, FaceCoverScaleAndMaskValuesAreKeptInRange) {
    enum Applied { half_copy_scale, merge_smooth_mask, merge_whiten_mask };
    struct Case {
        const char* key;
        float value;
        Applied where;
        float expected;
    };
    // A texel scale of 0 becomes 0.5, 0.9996 becomes 1, and 0.3 stays. The default mask values are
    // clamped to 0..1, so 1.7 gives 1 and -0.2 gives 0.
    const Case cases[] = {
        {"face_cover/texel_scale", 0.0f, half_copy_scale, 0.5f},
        {"face_cover/texel_scale", 0.9996f, half_copy_scale, 1.0f},
        {"face_cover/texel_scale", 0.3f, half_copy_scale, 0.3f},
        {"default_smooth_mask_value", 1.7f, merge_smooth_mask, 1.0f},
        {"default_smooth_mask_value", -0.2f, merge_smooth_mask, 0.0f},
        {"default_whiten_mask_value", 0.25f, merge_whiten_mask, 0.25f},
    };
    on_gl([&] {
        // Type 2 builds the graph that has a half copy.
        set_skin_type(2);
        SkinFilter* filter = SkinFilter::create();
        ASSERT_NE(filter, nullptr);
        // One filter serves every case; each property is set before its stage is read.
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.key << " " << c.value);
            ASSERT_TRUE(filter->get_property_helper()->set_property(c.key, c.value));
            const MergeFilter::Settings& merge = filter->get_merge()->settings;
            const float applied = c.where == half_copy_scale     ? filter->get_half_copy()->get_texture_scale_x()
                                  : c.where == merge_smooth_mask ? merge.default_smooth_mask_value
                                                                 : merge.default_whiten_mask_value;
            EXPECT_FLOAT_EQ(applied, c.expected);
            float stored = 0.0f;
            filter->get_property_helper()->get_property(c.key, stored);
            // The property store keeps the raw value even where the stage got a clamped one.
            EXPECT_FLOAT_EQ(stored, c.value);
        }
        filter->release();
    });
}

TEST_F(SkinFilterTest, SwitchOnlyMovesAFilterFirstBuiltComplex) {
    on_gl([&] {
        SkinFilter* guided = SkinFilter::create();
        ASSERT_NE(guided, nullptr);
        ae::Filter* smoother = guided->get_smoother();
        // A filter built as type 1 reports success from switch_skin_type(2) yet keeps its smoother
        // and its type.
        EXPECT_TRUE(guided->switch_skin_type(2));
        EXPECT_EQ(guided->get_smoother(), smoother);
        EXPECT_EQ(guided->get_skin_type(), 1);
        guided->release();

        set_skin_type(3);
        SkinFilter* filter = SkinFilter::create();
        ASSERT_NE(filter, nullptr);
        // Built as type 3, the box graph, this filter is switched to the guided graph.
        ASSERT_TRUE(filter->switch_skin_type(1));
        EXPECT_EQ(kind_of(filter->get_smoother()), Smoother::guided);
        // Look-up bytes set now are freed by the caller before the next rebuild uploads them.
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_width", 4.0f));
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_height", 4.0f));
        // 4 x 4 RGBA texels are 64 bytes, matching the width and height set just above.
        auto bytes = std::make_unique<unsigned char[]>(4 * 4 * 4);
        ASSERT_TRUE(filter->get_property_helper()->set_property_array("texture_byte_array", bytes.get(), 4 * 4 * 4));
        bytes.reset();
        // Mask settings set on the guided graph reach the complex pass it is rebuilt into.
        ASSERT_TRUE(filter->get_property_helper()->set_property("default_smooth_mask_value", 0.25f));
        ASSERT_TRUE(filter->get_property_helper()->set_property("use_face_mask_to_whiten", 0));
        CaptureTarget sink;
        // The sink attached here must still be a target of the rebuilt graph after each switch.
        filter->add_target(&sink, 0);
        ASSERT_TRUE(filter->switch_skin_type(2));
        EXPECT_EQ(filter->get_skin_type(), 2);
        EXPECT_FLOAT_EQ(filter->get_merge()->settings.default_smooth_mask_value, 0.25f);
        EXPECT_EQ(filter->get_merge()->settings.use_face_mask_to_whiten, 0);
        // The switch to 2 builds the Gaussian graph and carries the mask settings made on the
        // guided graph into its merge pass.
        EXPECT_EQ(kind_of(filter->get_smoother()), Smoother::gaussian);
        EXPECT_TRUE(filter->has_target(&sink));
        // Gray curve and skin look-up are still missing, so the complex pass does not use it yet.
        EXPECT_EQ(filter->get_merge()->use_lut(), 0);
        // The guided pass needs the look-up alone: a fresh one has it only from the kept copy.
        ASSERT_TRUE(filter->switch_skin_type(1));
        EXPECT_EQ(filter->get_merge()->use_lut(), 1);
        EXPECT_TRUE(filter->has_target(&sink));
        // Detached before run, which attaches its own sink.
        filter->remove_target(&sink);
        const std::vector<uint8_t> out = run(filter, 24, 24, ae::test::solid(24 * 24, 204, 153, 128, 255));
        EXPECT_EQ(out.size(), 24u * 24 * 4);
        filter->release();
    });
}

TEST_F(SkinFilterTest, WhitenImagesLoadIntoTheMergePassAndSurviveARebuild) {
    ae::test::TempDir dir;
    const std::string lut = dir.path() + "/lut.png";
    const std::string gray = dir.path() + "/gray.png";
    const std::string skin = dir.path() + "/skin.png";
    // Three PNGs: a look-up made by make_lut, a flat 256 x 1 gray curve and a flat 64 x 64 skin
    // look-up.
    ASSERT_TRUE(ae::test::write_png(lut, ae::test::make_lut(64, true)));
    ASSERT_TRUE(ae::test::write_png(gray, 256, 1, ae::test::solid(256, 128, 128, 128, 255)));
    ASSERT_TRUE(ae::test::write_png(skin, 64, 64, ae::test::solid(64 * 64, 200, 150, 120, 255)));
    on_gl([&] {
        set_skin_type(2);
        SkinFilter* filter = SkinFilter::create();
        ASSERT_NE(filter, nullptr);
        ae::PropertyHelper* properties = filter->get_property_helper();
        std::string missing = dir.path() + "/none.png";
        // A path with no file behind it is still accepted by the property setter.
        ASSERT_TRUE(properties->set_property("whiten_gray_path", missing));
        std::string text = gray;
        ASSERT_TRUE(properties->set_property("whiten_gray_path", text));
        text = skin;
        ASSERT_TRUE(properties->set_property("whiten_skin_path", text));
        text = lut;
        ASSERT_TRUE(properties->set_property("res_path", text));
        // With gray curve, skin look-up and look-up file all loaded, the merge pass uses the
        // look-up. A 64-wide table holds 16 levels, since 16^3 = 64 x 64.
        EXPECT_EQ(filter->get_merge()->use_lut(), 1);
        EXPECT_FLOAT_EQ(filter->get_merge()->get_lut_width(), 64.0f);
        EXPECT_FLOAT_EQ(filter->get_merge()->get_lut_dimension(), 16.0f);
        // The file's table turns red over, so whitening through it lowers red.
        ASSERT_TRUE(properties->set_property("intensity_white", 1.0f));
        const std::vector<uint8_t> frame = ae::test::solid(16 * 16, 204, 153, 128, 255);
        // Red byte of pixel (8, 8) in a 16 x 16 frame, at offset (8 * 16 + 8) * 4 = 544.
        auto centre_red = [&] { return static_cast<int>(run(filter, 16, 16, frame).at((8 * 16 + 8) * 4)); };
        const int from_file = centre_red();
        // The input red is 204, so a value under 190 shows that the file's table took effect.
        EXPECT_LT(from_file, 190);
        // A size set for a later byte upload leaves the file's table drawn at its own size.
        ASSERT_TRUE(properties->set_property("texture_width", 512.0f));
        ASSERT_TRUE(properties->set_property("texture_height", 512.0f));
        EXPECT_FLOAT_EQ(filter->get_merge()->get_lut_width(), 64.0f);
        EXPECT_NEAR(centre_red(), from_file, 1);
        // Bytes read at that size take over; their table keeps red.
        ae::test::LutImage kept = ae::test::make_lut(512);
        ASSERT_TRUE(properties->set_property_array("texture_byte_array", kept.pixels.data(),
                                                  static_cast<int>(kept.pixels.size())));
        EXPECT_FLOAT_EQ(filter->get_merge()->get_lut_width(), 512.0f);
        const int from_bytes = centre_red();
        // The table from make_lut(512) keeps red, so the centre red returns to about 204.
        EXPECT_NEAR(from_bytes, 204, 3);
        // Switching away and back rebuilds the merge pass, which reloads the file; the kept bytes
        // must still take precedence.
        ASSERT_TRUE(filter->switch_skin_type(1));
        ASSERT_TRUE(filter->switch_skin_type(2));
        EXPECT_EQ(filter->get_merge()->use_lut(), 1);
        // The rebuilt pass loads the file again, yet the kept bytes still arrive at their own size.
        EXPECT_FLOAT_EQ(filter->get_merge()->get_lut_width(), 512.0f);
        EXPECT_NEAR(centre_red(), from_bytes, 1);
        // A file that does not decode leaves a fresh texture out of use.
        set_skin_type(2);
        SkinFilter* fresh = SkinFilter::create();
        ASSERT_NE(fresh, nullptr);
        text = missing;
        fresh->get_property_helper()->set_property("res_path", text);
        text = gray;
        fresh->get_property_helper()->set_property("whiten_gray_path", text);
        text = skin;
        fresh->get_property_helper()->set_property("whiten_skin_path", text);
        // With the look-up file missing, the loaded gray curve and skin tables are not enough to
        // turn the look-up on.
        EXPECT_EQ(fresh->get_merge()->use_lut(), 0);
        fresh->release();
        filter->release();
    });
}

// Population standard deviation of one channel over the pixels at least 8 from every edge; for
// side 96 that is 80 x 80 = 6400 samples.
double interior_deviation(const std::vector<uint8_t>& pixels, int side, int channel) {
    double sum = 0.0, square = 0.0;
    int count = 0;
    for (int y = 8; y < side - 8; ++y) {
        for (int x = 8; x < side - 8; ++x) {
            const double v = pixels[(y * side + x) * 4 + channel];
            sum += v, square += v * v, ++count;
        }
    }
    const double mean = sum / count;
    // The square root of the mean square minus the squared mean.
    return std::sqrt(square / count - mean * mean);
}

TEST_F(SkinFilterTest, DefaultGraphSmoothsNoisySkinAndLeavesOtherColours) {
    constexpr int kSide = 96;
    // The fixed seed 7 gives the same noise on every run. The generator keeps advancing, so the
    // blue image gets different noise from the skin image.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-8, 8);
    auto noisy = [&](int r, int g, int b) {
        std::vector<uint8_t> pixels(kSide * kSide * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // One offset per pixel goes into all three channels. The ranges keep every value
            // within 0..255 (for example 230 + 8 = 238 and 51 - 8 = 43), so the casts never wrap.
            const int n = noise(random);
            pixels[i] = static_cast<uint8_t>(r + n), pixels[i + 1] = static_cast<uint8_t>(g + n);
            pixels[i + 2] = static_cast<uint8_t>(b + n), pixels[i + 3] = 255;
        }
        return pixels;
    };
    on_gl([&] {
        SkinFilter* filter = SkinFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->get_property_helper()->set_property("intensity_smooth", 1.0f));
        const std::vector<uint8_t> skin = noisy(204, 153, 128);
        const std::vector<uint8_t> smoothed = run(filter, kSide, kSide, skin);
        ASSERT_EQ(smoothed.size(), skin.size());
        for (int channel = 0; channel < 3; ++channel) {
            // Smoothing must at least halve the interior deviation of each colour channel.
            EXPECT_LE(interior_deviation(smoothed, kSide, channel), interior_deviation(skin, kSide, channel) / 2)
                << "channel " << channel;
        }
        const std::vector<uint8_t> blue = noisy(51, 77, 230);
        const std::vector<uint8_t> kept = run(filter, kSide, kSide, blue);
        ASSERT_EQ(kept.size(), blue.size());
        // For a colour far from skin, every byte, alpha included, must stay within 2 levels of the
        // input.
        for (size_t i = 0; i < kept.size(); ++i) ASSERT_NEAR(kept[i], blue[i], 2) << "byte " << i;
        filter->release();
    });
}

}  // namespace

/*
 * Tests the LUT filter on the GL thread. They cover creation in framebuffer-fetch and sampled
 * modes, creation through the registry, drawing with no table, and a case table loaded from a PNG
 * path. They also cover a global table given as a path or as raw bytes, intensity clamping, and
 * refusal of bad tables. The fixture writes generated LUT images as PNGs into a temporary
 * directory and hands their paths to the filter as properties. Drawing tests run once per fetch
 * mode through the bool parameter, and outputs are compared with fixed pixels or lut_reference
 * through expect_near.
 */
#include "engine/image-proc/effect_filter/independent_filter/lut_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/source.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "filter_fixture.h"
#include "support/lut_images.h"
#include "support/test_support.h"

namespace {

using ae::LUTFilter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::constant_lut;
using ae::test::expect_near;
using ae::test::LutImage;
using ae::test::make_lut;
using ae::test::Pixel;
using ae::test::solid;

// Pixel i of an RGBA byte buffer, four bytes per pixel.
Pixel pixel_at(const std::vector<uint8_t>& pixels, int i) {
    return {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]};
}

class LutFilterTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        // Graded copies are never written here: the named file is always the one read.
        ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_LUT_QUALITY, 3);
        // check_fb_fetch runs on the GL thread before any filter is made, so the fetch support
        // queried later reflects this context.
        on_gl([] { ae::GLProgram::check_fb_fetch(); });
    }

    // A failed PNG write is reported as a test failure, but the path is still returned.
    std::string table_file(const std::string& name, const LutImage& lut) const {
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(ae::test::write_png(path, lut));
        return path;
    }

    // One frame of `pixels` (width x height, row 0 first) through the filter; the output, row 0
    // first. Render thread.
    static std::vector<uint8_t> run(LUTFilter* filter, int width, int height, const std::vector<uint8_t>& pixels) {
        return ae::test::run_frame(filter, width, height, pixels);
    }

    // A 1 x 1 frame. An output of the wrong size comes back as -1 in every channel, which no
    // expected pixel matches.
    static Pixel run_one(LUTFilter* filter, const Pixel& in) {
        const std::vector<uint8_t> pixels = {static_cast<uint8_t>(in[0]), static_cast<uint8_t>(in[1]),
                                             static_cast<uint8_t>(in[2]), static_cast<uint8_t>(in[3])};
        const std::vector<uint8_t> out = run(filter, 1, 1, pixels);
        return out.size() == 4 ? pixel_at(out, 0) : Pixel{-1, -1, -1, -1};
    }

    static void set(LUTFilter* filter, const std::string& name, std::string value) {
        EXPECT_TRUE(filter->get_property_helper()->set_property(name, value));
    }

    ae::test::TempDir dir;
};

TEST_F(LutFilterTest, ItDrawsInPlaceWhereTheGpuCanReadTheFramebuffer) {
    on_gl([] {
        ASSERT_FALSE(ae::GLProgram::get_fb_fetch_header().empty()) << "llvmpipe offers framebuffer fetch";
        // The default create draws with framebuffer fetch here, while create(false) asks for
        // sampled input.
        LUTFilter* fetching = LUTFilter::create();
        LUTFilter* sampling = LUTFilter::create(false);
        ASSERT_NE(fetching, nullptr);
        ASSERT_NE(sampling, nullptr);
        EXPECT_TRUE(fetching->is_fb_fetch());
        EXPECT_FALSE(sampling->is_fb_fetch());
        fetching->release();
        sampling->release();
    });
}

TEST_F(LutFilterTest, TheRegistryMakesItByClassName) {
    // Filters are registered first so that Filter::create can find the class by name.
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    on_gl([] {
        ae::Filter* filter = ae::Filter::create("LUTFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_NE(dynamic_cast<LUTFilter*>(filter), nullptr);
        EXPECT_EQ(filter->get_filter_type(), "LUTFilter");
        filter->release();
    });
}

// Every drawing case runs with the framebuffer read in place and with the input sampled.
class LutFilterDrawTest : public LutFilterTest, public testing::WithParamInterface<bool> {};

TEST_P(LutFilterDrawTest, WithoutATableTheInputPassesAlphaIncluded) {
    on_gl([&] {
        // GetParam picks fetch (true) or sampled (false) drawing.
        LUTFilter* filter = LUTFilter::create(GetParam());
        ASSERT_NE(filter, nullptr);
        // Even at full intensity, with no table loaded the frame must come out as an exact copy.
        filter->set_intensity(1);
        std::vector<uint8_t> pixels = ae::test::position_image(4, 3);
        // Alphas differ from pixel to pixel, 40 * i / 4 taken modulo 256 by the cast, so any alpha
        // rewrite breaks the exact comparison.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = static_cast<uint8_t>(40 * i / 4);
        EXPECT_EQ(run(filter, 4, 3, pixels), pixels);
        filter->release();
    });
}

TEST_P(LutFilterDrawTest, TheTableRecoloursByIntensityAsTheReferenceLookupDoes) {
    // A 512-pixel side holds 64 levels (64^3 = 512^2) and a 64-pixel side holds 16 (16^3 = 64^2),
    // as the asserts confirm.
    const LutImage inverted = make_lut(512, true);
    const LutImage small = make_lut(64, true);
    ASSERT_EQ(inverted.dimension, 64);
    ASSERT_EQ(small.dimension, 16);
    const std::string inverted_path = table_file("inverted.png", inverted);
    const std::string small_path = table_file("small.png", small);
    // Blue 85 lies exactly on level 21 of 64; blue 83 sits 0.506 of the way from level 20 to 21.
    const std::vector<Pixel> inputs = {
        {200, 100, 50, 128}, {0, 0, 0, 255},     {255, 255, 255, 255}, {10, 240, 85, 0},
        {128, 64, 83, 255},  {33, 77, 170, 9},   {250, 3, 17, 255},    {90, 180, 8, 255},
        {17, 34, 51, 255},   {60, 120, 200, 77}, {199, 1, 128, 255},   {5, 250, 240, 255},
        {111, 222, 33, 255}, {44, 88, 132, 255}, {220, 110, 55, 0},    {1, 2, 3, 4},
    };
    std::vector<uint8_t> frame;
    for (const Pixel& p : inputs) frame.insert(frame.end(), p.begin(), p.end());
    on_gl([&] {
        LUTFilter* filter = LUTFilter::create(GetParam());
        ASSERT_NE(filter, nullptr);
        set(filter, "res_path", inverted_path);
        EXPECT_EQ(filter->get_case_dimension(), 64);
        ASSERT_TRUE(filter->get_property_helper()->set_property("intensity", 1.0f));
        // The inverted table at full intensity turns 200, 100, 50 into 55, 155, 205. Alpha comes
        // out 255 although the input's was 128.
        expect_near(run_one(filter, {200, 100, 50, 128}), {55, 155, 205, 255});
        ASSERT_TRUE(filter->get_property_helper()->set_property("intensity", 0.5f));
        // At intensity 0.5 each channel is the midpoint of input and lookup, (200 + 55) / 2 =
        // 127.5 and likewise for the others, so all three land near 128.
        expect_near(run_one(filter, {200, 100, 50, 128}), {128, 128, 128, 255});

        // Both tables draw the same sixteen-pixel frame, and each pixel is checked against
        // lut_reference for the table in use.
        for (const auto& [path, lut] : {std::make_pair(inverted_path, &inverted), std::make_pair(small_path, &small)}) {
            SCOPED_TRACE(path);
            set(filter, "res_path", path);
            EXPECT_EQ(filter->get_case_dimension(), lut->dimension);
            filter->set_intensity(1);
            const std::vector<uint8_t> out = run(filter, 4, 4, frame);
            ASSERT_EQ(out.size(), frame.size());
            for (size_t i = 0; i < inputs.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "pixel " << i);
                expect_near(pixel_at(out, static_cast<int>(i)), ae::test::lut_reference(*lut, inputs[i], 1.0));
            }
        }
        filter->release();
    });
}

TEST_P(LutFilterDrawTest, TheLatestChoiceDecidesTheTable) {
    // The two tables give distinguishable results: the case table inverts, and the global one maps
    // every colour to (10, 200, 30).
    const std::string case_path = table_file("case.png", make_lut(64, true));
    const std::string global_path = table_file("global.png", constant_lut(64, 10, 200, 30));
    const Pixel in = {200, 100, 50, 255};
    const Pixel inverted = {55, 155, 205, 255};
    const Pixel global_half = {105, 150, 40, 255};  // half way to (10, 200, 30)
    on_gl([&] {
        LUTFilter* filter = LUTFilter::create(GetParam());
        ASSERT_NE(filter, nullptr);
        filter->set_intensity(1);
        filter->set_global_intensity(0.5f);
        set(filter, "res_path", case_path);
        expect_near(run_one(filter, in), inverted);
        set(filter, "global_path", global_path);
        // Setting global_path after res_path switches drawing to the global table, at its own
        // intensity of 0.5; setting res_path again switches back.
        expect_near(run_one(filter, in), global_half);
        set(filter, "res_path", case_path);
        expect_near(run_one(filter, in), inverted);
        // Turning the case table off leaves the global one drawn.
        EXPECT_TRUE(filter->get_property_helper()->set_property("has_case_pixel", 0));
        expect_near(run_one(filter, in), global_half);
        filter->release();

        LUTFilter* case_only = LUTFilter::create(GetParam());
        ASSERT_NE(case_only, nullptr);
        case_only->set_intensity(1);
        set(case_only, "res_path", case_path);
        EXPECT_TRUE(case_only->get_property_helper()->set_property("has_case_pixel", 0));
        // With the case table off and no global table, the input comes through exactly (tolerance
        // 0).
        expect_near(run_one(case_only, in), in, 0);
        case_only->release();
    });
}

TEST_P(LutFilterDrawTest, GlobalTableBytesTravelWithTheirLength) {
    const LutImage inverted = make_lut(64, true);
    const Pixel in = {200, 100, 50, 255};
    on_gl([&] {
        LUTFilter* filter = LUTFilter::create(GetParam());
        ASSERT_NE(filter, nullptr);
        filter->set_global_intensity(1);
        // The width and height describe the bytes of the next texture_byte_array upload.
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_width", 64.0f));
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_height", 64.0f));
        ae::PropertyHelper* properties = filter->get_property_helper();
        auto upload = [properties](const std::vector<uint8_t>& bytes) {
            return properties->set_property_array("texture_byte_array", bytes.data(), static_cast<int>(bytes.size()));
        };
        // A 64 x 64 upload gives a 16-level table, the same as the 64-pixel PNG.
        ASSERT_TRUE(upload(inverted.pixels));
        // Kept to show that a later upload of the same size refills this texture instead of making
        // a new one.
        TextureObject* const texture = filter->get_global_texture();
        EXPECT_EQ(filter->get_global_dimension(), 16);
        expect_near(run_one(filter, in), {55, 155, 205, 255});
        // A size set for a later upload leaves the table in force drawn at its own size.
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_width", 32.0f));
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_height", 32.0f));
        EXPECT_EQ(filter->get_global_dimension(), 16);
        expect_near(run_one(filter, in), {55, 155, 205, 255});
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_width", 64.0f));
        ASSERT_TRUE(filter->get_property_helper()->set_property("texture_height", 64.0f));
        // The same size again refills the same texture.
        const LutImage constant = constant_lut(64, 10, 200, 30);
        ASSERT_TRUE(upload(constant.pixels));
        EXPECT_EQ(filter->get_global_texture(), texture);
        expect_near(run_one(filter, in), {10, 200, 30, 255});
        filter->release();
    });
}

// Names the instances Fetch and Sampled after the bool parameter.
INSTANTIATE_TEST_SUITE_P(FetchModes, LutFilterDrawTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Fetch" : "Sampled"; });

// Values above 1 are stored as 1, values below 0 as 0, and values in range as given.
TEST_F(LutFilterTest, IntensitiesAreClampedToZeroToOne) {
    struct Case {
        const char* name;
        float value;
        float stored;
    };
    const Case cases[] = {{"intensity", 1.5f, 1.0f},       {"intensity", -0.2f, 0.0f},       {"intensity", 0.3f, 0.3f},
                          {"global_intensity", 1.5f, 1.0f}, {"global_intensity", -0.2f, 0.0f}};
    on_gl([&] {
        LUTFilter* filter = LUTFilter::create();
        ASSERT_NE(filter, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(filter->get_property_helper()->set_property(c.name, c.value));
            const float stored =
                std::string(c.name) == "intensity" ? filter->get_intensity() : filter->get_global_intensity();
            EXPECT_FLOAT_EQ(stored, c.stored);
        }
        filter->release();
    });
}

TEST_F(LutFilterTest, ABadTableChangesNothing) {
    const std::string case_path = table_file("case.png", make_lut(64, true));
    // A file holding text where a PNG is expected.
    const std::string garbage = dir.write_file("garbage.png", "not an image");
    // One byte short of a 64 x 64 RGBA table.
    const std::vector<uint8_t> short_bytes(64 * 64 * 4 - 1, 0);
    const Pixel in = {200, 100, 50, 255};
    const Pixel inverted = {55, 155, 205, 255};
    on_gl([&] {
        LUTFilter* filter = LUTFilter::create();
        ASSERT_NE(filter, nullptr);
        filter->set_intensity(1);
        filter->set_global_intensity(1);
        set(filter, "res_path", case_path);
        set(filter, "res_path", dir.path() + "/missing.png");
        set(filter, "global_path", garbage);
        // The missing path and the unreadable global file leave the earlier case table in place
        // (64 wide, 16 levels) and no global texture loaded.
        EXPECT_EQ(filter->get_case_texture()->_width, 64);
        EXPECT_EQ(filter->get_case_dimension(), 16);
        EXPECT_EQ(filter->get_global_texture()->_width, 0);
        expect_near(run_one(filter, in), inverted);

        struct Upload {
            float width, height;
            size_t length;
        };
        // Each upload must be refused: too few bytes for 64 x 64, a zero width, and a fractional
        // height with 16 bytes.
        const Upload refused[] = {{64, 64, short_bytes.size()}, {0, 64, short_bytes.size()}, {64, 0.5f, 16}};
        for (const Upload& u : refused) {
            SCOPED_TRACE(testing::Message() << u.width << " x " << u.height << ", " << u.length << " bytes");
            ae::test::LogCapture log;
            filter->set_texture_width(u.width);
            filter->set_texture_height(u.height);
            // The property call reports success even when the filter refuses the data; the refusal
            // shows only in the log and in upload_global_lut_pixels returning false.
            EXPECT_TRUE(filter->get_property_helper()->set_property_array("texture_byte_array", short_bytes.data(),
                                                                          static_cast<int>(u.length)));
            EXPECT_TRUE(log.contains("refused"));
            EXPECT_FALSE(filter->upload_global_lut_pixels(short_bytes.data(), u.length));
            // After each refusal, the case table still draws the inverted colour.
            expect_near(run_one(filter, in), inverted);
        }
        // A bare pointer without its length cannot be read safely.
        ae::test::LogCapture log;
        unsigned char* bare = const_cast<unsigned char*>(short_bytes.data());
        filter->set_texture_width(1);
        filter->set_texture_height(1);
        // The pointer-only form of the property is refused even with a 1 x 1 size set.
        EXPECT_TRUE(filter->get_property_helper()->set_property("texture_byte_array", bare));
        EXPECT_TRUE(log.contains("refused"));
        expect_near(run_one(filter, in), inverted);
        filter->release();
    });
}

}  // namespace

/*
 * Runs SplitFilter in a source, split and capture chain built inside on_gl, and checks the
 * captured RGBA bytes against a computed gradient frame. Colour tables are written as PNG files
 * into a temp dir and assigned to tiles by path property. Tests cover creation by class name,
 * grading of each tile, mirrored layouts, the one-screen split, range checks on split type and
 * intensity, the delayed frame cache, choice of table file by quality grade, and texture upload
 * sizes. The fixture sets the LUT quality grade to 3 before each test, and the grade must be set
 * before a chain is built to take effect.
 */
#include "engine/image-proc/filter_mgr/split_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/source.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/image-proc/filter_mgr/split_merge_filter.h"
#include "engine/image-proc/filter_mgr/split_select_filter.h"
#include "engine/filter_framework/filter_fixture.h"
#include "support/lut_images.h"
#include "support/test_support.h"

namespace {

using ae::SplitFilter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::constant_lut;
using ae::test::expect_near;
using ae::test::LutImage;
using ae::test::make_lut;
using ae::test::Pixel;
using ae::test::solid;

// The tiles of a 2 x 2 layout are half these sizes, 360 x 640, which the tile probes and output
// offsets below rely on.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// Red follows x, green y, blue a slow mix of both: every pixel of the frame differs.
std::array<double, 3> gradient_at(double x, double y) {
    // Each channel spans a fixed range across the frame. For example, at the far corner (720,
    // 1280) red is 255, green is 255 and blue is 40 + 2000 * 160 / 2000 = 200.
    return {x * 255.0 / kWidth, y * 255.0 / kHeight, 40 + (x + y) * 160.0 / (kWidth + kHeight)};
}

// Builds row-major RGBA bytes and samples the gradient at pixel centres. lround(v - 0.5) drops the
// fraction in most cases: 3.7 becomes lround(3.2) = 3.
std::vector<uint8_t> gradient_frame() {
    std::vector<uint8_t> pixels;
    // The size_t cast keeps the byte count, 720 * 1280 * 4 = 3,686,400, in unsigned arithmetic.
    pixels.reserve(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::array<double, 3> c = gradient_at(x + 0.5, y + 0.5);
            for (double v : c) pixels.push_back(static_cast<uint8_t>(std::lround(v - 0.5)));
            // Alpha is always opaque, so expected pixels below use 255 for alpha.
            pixels.push_back(255);
        }
    }
    return pixels;
}

// Indexes row-major RGBA bytes. With width 720, pixel (2, 1) starts at (720 + 2) * 4 = 2888.
Pixel pixel_at(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

class SplitFilterTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        // Every test starts at grade 3. TileImagesFollowTheGradeThroughTheSharedChoice changes it
        // per case.
        set_grade(3);
    }

    // Writes a process-wide engine config, so the value also applies to filters made by later
    // tests until it is set again.
    static void set_grade(int grade) {
        ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_LUT_QUALITY, grade);
    }

    // Creates an empty file only to get its path, then writes the PNG over it. EXPECT is used so
    // that a failed write is reported without ending the test.
    std::string table_file(const std::string& name, const LutImage& lut) const {
        const std::string path = dir.write_file(name, "");
        EXPECT_TRUE(ae::test::write_png(path, lut));
        return path;
    }

    // Tile numbers in the property key start at 1, which is why callers pass tile + 1 for
    // zero-based loops.
    static void set_tile(SplitFilter* split, int tile, std::string path) {
        EXPECT_TRUE(split->get_property_helper()->set_property("res_path_tile" + std::to_string(tile), path));
    }

    // source -> split -> capture, on the render thread.
    struct Chain {
        // If create fails, the capture target is still allocated but nothing is linked. Tests
        // assert that split is non-null before using the chain.
        Chain() {
            split = SplitFilter::create();
            capture = new CaptureTarget();
            if (!split) return;
            split->add_target(capture);
            input.add_target(split);
        }
        // Unlinks the source from its targets before releasing the split and the capture. The
        // capture is released even when split is null.
        ~Chain() {
            input.remove_all_targets();
            if (split) split->release();
            capture->release();
        }
        // pts defaults to 1. The delayed-cache test passes increasing values so that each frame is
        // distinct.
        void frame(int width, int height, const std::vector<uint8_t>& pixels, long long pts = 1) {
            TextureObject* texture = ae::test::make_texture(width, height, pixels);
            input.set_texture_object(texture, ae::ROTATION_NONE);
            texture->release(true);
            input.proceed(true, pts);
            input.release_texture_object(true);
        }
        void set_type(int type) { EXPECT_TRUE(split->get_property_helper()->set_property("split_type", type)); }
        ae::Source input;
        SplitFilter* split;
        CaptureTarget* capture;
    };

    ae::test::TempDir dir;
};

// notify_effect_filter_register must run before Filter::create, which looks the class up by name.
TEST_F(SplitFilterTest, TheRegistryMakesItByClassName) {
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    on_gl([] {
        ae::Filter* filter = ae::Filter::create("SplitFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_NE(dynamic_cast<SplitFilter*>(filter), nullptr);
        filter->release();
    });
}

// Tile 4 has no table (nullptr below), so its expected pixels equal the ungraded source.
TEST_F(SplitFilterTest, FourTilesAreEachGradedByTheirOwnTable) {
    // The tiles share one table size for the lookup, so all three are 512 x 512.
    const LutImage inverted = make_lut(512, true);
    const LutImage tinted = constant_lut(512, 30, 160, 220);
    const LutImage identity = make_lut(512);
    const std::string paths[3] = {table_file("inverted.png", inverted), table_file("tinted.png", tinted),
                                  table_file("identity.png", identity)};
    const LutImage* tables[4] = {&inverted, &tinted, &identity, nullptr};
    const std::vector<uint8_t> frame = gradient_frame();
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        chain.set_type(3);
        for (int tile = 0; tile < 3; ++tile) set_tile(chain.split, tile + 1, paths[tile]);
        ASSERT_TRUE(chain.split->get_property_helper()->set_property("intensity", 1.0f));
        chain.frame(kWidth, kHeight, frame);
        // The select stage's current cache entry holds the frame scaled to one tile, 360 x 640.
        ae::SplitSelectFilter* select = chain.split->get_select_stage();
        TextureObject* selected = select->get_texture_at_index(select->get_cache_index());
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->_width, 360);
        EXPECT_EQ(selected->_height, 640);
        ASSERT_EQ(chain.capture->width, kWidth);
        ASSERT_EQ(chain.capture->height, kHeight);
        const std::vector<uint8_t>& out = chain.capture->pixels;
        // Tile k sits at column k % 2, row k / 2 (row 0 first); each holds the whole frame at half size.
        const int probes[][2] = {{10, 20}, {180, 320}, {300, 600}, {97, 411}};
        for (int tile = 0; tile < 4; ++tile) {
            for (const auto& probe : probes) {
                SCOPED_TRACE(testing::Message() << "tile " << tile << " at " << probe[0] << ", " << probe[1]);
                // Tile pixel (px, py) shows source pixel (2px, 2py), sampled at its centre. For
                // example, probe (180, 320) reads gradient_at(361, 641).
                const std::array<double, 3> src = gradient_at(2.0 * probe[0] + 1, 2.0 * probe[1] + 1);
                const Pixel source = {static_cast<int>(std::lround(src[0] - 0.5)),
                                      static_cast<int>(std::lround(src[1] - 0.5)),
                                      static_cast<int>(std::lround(src[2] - 0.5)), 255};
                // Graded tiles are expected to match the reference lookup at full intensity.
                const Pixel expected = tables[tile] ? ae::test::lut_reference(*tables[tile], source, 1.0) : source;
                // Adds the tile origin to the probe. For example, tile 3, probe (10, 20) lands at
                // (360 + 10, 640 + 20) = (370, 660).
                expect_near(pixel_at(out, kWidth, (tile % 2) * 360 + probe[0], (tile / 2) * 640 + probe[1]), expected);
            }
        }
    });
}

TEST_F(SplitFilterTest, MirroredLayoutsFlipAlternateTiles) {
    const std::vector<uint8_t> frame = gradient_frame();
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        // Type 5: the lower half (rows 0 to 639) twice, the upper copy flipped vertically.
        chain.set_type(5);
        chain.frame(kWidth, kHeight, frame);
        std::vector<uint8_t> out = chain.capture->pixels;
        ASSERT_EQ(out.size(), frame.size());
        // The points include the last column (719) and the last row of the half (639). (33, 0) is
        // checked against output row 1279.
        for (const auto& p : {std::array<int, 2>{5, 3}, {400, 200}, {719, 639}, {33, 0}}) {
            SCOPED_TRACE(testing::Message() << "type 5 at " << p[0] << ", " << p[1]);
            expect_near(pixel_at(out, kWidth, p[0], p[1]), pixel_at(frame, kWidth, p[0], p[1]), 1);
            expect_near(pixel_at(out, kWidth, p[0], 1279 - p[1]), pixel_at(frame, kWidth, p[0], p[1]), 1);
        }

        // Type 8: the lower left quarter four times, mirrored both ways.
        chain.set_type(8);
        chain.frame(kWidth, kHeight, frame);
        out = chain.capture->pixels;
        ASSERT_EQ(out.size(), frame.size());
        // A point p appears at four mirrored positions. For example, (5, 3) also appears at (714,
        // 3), (5, 1276) and (714, 1276).
        for (const auto& p : {std::array<int, 2>{5, 3}, {200, 400}, {359, 639}}) {
            SCOPED_TRACE(testing::Message() << "type 8 at " << p[0] << ", " << p[1]);
            const Pixel quarter = pixel_at(frame, kWidth, p[0], p[1]);
            expect_near(pixel_at(out, kWidth, p[0], p[1]), quarter, 1);
            expect_near(pixel_at(out, kWidth, 719 - p[0], p[1]), quarter, 1);
            expect_near(pixel_at(out, kWidth, p[0], 1279 - p[1]), quarter, 1);
            expect_near(pixel_at(out, kWidth, 719 - p[0], 1279 - p[1]), quarter, 1);
        }
    });
}

TEST_F(SplitFilterTest, OneScreenSplitGradesTheHalvesOfEveryTileByTheFirstTwoTables) {
    const std::string first = table_file("first.png", constant_lut(64, 250, 10, 10));
    const std::string second = table_file("second.png", constant_lut(64, 10, 10, 250));
    const std::vector<uint8_t> frame = gradient_frame();
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        // Setting type 9 and then type 3 must leave the merge stage's one-screen-split flag at 1.
        chain.set_type(9);
        chain.set_type(3);
        EXPECT_EQ(chain.split->get_merge_stage()->get_one_screen_split(), 1);
        set_tile(chain.split, 1, first);
        set_tile(chain.split, 2, second);
        chain.split->set_intensity(1);
        chain.frame(kWidth, kHeight, frame);
        const std::vector<uint8_t>& out = chain.capture->pixels;
        // The tables are set only on tiles 1 and 2, yet every tile is expected to be red at x + 40
        // and blue at x + 320, on row 300 of each tile.
        for (int tile = 0; tile < 4; ++tile) {
            const int x = (tile % 2) * 360;
            const int y = (tile / 2) * 640 + 300;
            SCOPED_TRACE(testing::Message() << "tile " << tile);
            expect_near(pixel_at(out, kWidth, x + 40, y), {250, 10, 10, 255});
            expect_near(pixel_at(out, kWidth, x + 320, y), {10, 10, 250, 255});
        }
    });
}

TEST_F(SplitFilterTest, TypesOutsideOneToTwentyChangeNothingAndIntensityIsClamped) {
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        // Type 6 is a 3 x 3 grid. Each refused type must leave the grid, type, delayed-cache flag
        // and one-screen flag unchanged.
        chain.set_type(6);
        for (int type : {0, 21, -3}) {
            SCOPED_TRACE(type);
            chain.set_type(type);
            EXPECT_EQ(chain.split->get_columns(), 3);
            EXPECT_EQ(chain.split->get_rows(), 3);
            EXPECT_EQ(chain.split->get_split_type(), 6);
            EXPECT_EQ(chain.split->get_use_delayed_cache(), 0);
            EXPECT_EQ(chain.split->get_merge_stage()->get_one_screen_split(), 0);
        }
        struct Case {
            float value, stored;
        };
        // set_property still succeeds for an out-of-range intensity; the merge stage stores the
        // value clamped to [0, 1].
        for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
            ASSERT_TRUE(chain.split->get_property_helper()->set_property("intensity", c.value));
            EXPECT_FLOAT_EQ(chain.split->get_merge_stage()->get_strength(), c.stored);
        }
    });
}

TEST_F(SplitFilterTest, DelayedTilesShowFramesFiveApartDrawnInTwoPasses) {
    constexpr int kFrames = 50;
    // Each frame gets its own colour. Red stays below 256 without wrapping for f up to 49 (max
    // 245), so frames can be told apart by value.
    auto colour = [](int f) { return Pixel{(f * 5) % 256, 255 - f, 100 + f, 255}; };
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        chain.set_type(17);
        // Type 17 is a 3 x 3 grid whose select stage caches 41 frames.
        EXPECT_EQ(chain.split->get_select_stage()->get_cache_count(), 41);
        for (int f = 0; f < kFrames; ++f) {
            const Pixel c = colour(f);
            chain.frame(30, 30, solid(900, c[0], c[1], c[2], 255), f + 1);
        }
        EXPECT_EQ(chain.split->get_merge_stage()->get_last_pass_count(), 2);
        ASSERT_EQ(chain.capture->width, 30);
        for (int tile = 0; tile < 9; ++tile) {
            SCOPED_TRACE(testing::Message() << "tile " << tile);
            const int x = (tile % 3) * 10 + 5;
            const int y = (tile / 3) * 10 + 5;
            // Tile k shows the frame 5k before the newest. Tile 8 shows frame 49 - 40 = 9, the
            // oldest of the 41 cached frames.
            EXPECT_EQ(pixel_at(chain.capture->pixels, 30, x, y), colour(kFrames - 1 - 5 * tile));
        }

        // After type 13 and then type 1, the delayed cache is still on but holds 6 frames.
        chain.set_type(13);
        chain.set_type(1);
        EXPECT_EQ(chain.split->get_use_delayed_cache(), 1);
        EXPECT_EQ(chain.split->get_select_stage()->get_cache_count(), 6);
    });
}

TEST_F(SplitFilterTest, TileImagesFollowTheGradeThroughTheSharedChoice) {
    dir.write_file("a/.keep", "");
    const std::string full = table_file("a/lut.png", constant_lut(64, 200, 0, 0));
    table_file("a/lut_low.png", constant_lut(64, 0, 200, 0));
    struct Case {
        int grade;
        Pixel expected;
    };
    // Grade 1 picks the lut_low.png file beside the given path (green). Grades 2 and 3 use the
    // given file (red).
    const Case cases[] = {{1, {0, 200, 0, 255}}, {2, {200, 0, 0, 255}}, {3, {200, 0, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        // The grade is read when the filter is made.
        set_grade(c.grade);
        on_gl([&] {
            Chain chain;
            ASSERT_NE(chain.split, nullptr);
            chain.set_type(3);
            set_tile(chain.split, 1, full);
            chain.split->set_intensity(1);
            // Every input pixel is grey 90, so the output shows only the constant table's colour.
            chain.frame(64, 64, solid(64 * 64, 90, 90, 90, 255));
            expect_near(pixel_at(chain.capture->pixels, 64, 10, 10), c.expected);
        });
    }
}

TEST_F(SplitFilterTest, EachTileUploadsWithItsOwnImageSize) {
    const std::string big = table_file("big.png", constant_lut(512, 200, 0, 0));
    const std::string small = table_file("small.png", constant_lut(64, 0, 0, 200));
    on_gl([&] {
        Chain chain;
        ASSERT_NE(chain.split, nullptr);
        chain.set_type(3);
        // Three tiles get the 512 table and tile 4 gets the 64 table. The merge stage's table
        // width and dimension follow the small table, while each tile texture keeps its own width.
        for (int tile = 1; tile <= 3; ++tile) set_tile(chain.split, tile, big);
        set_tile(chain.split, 4, small);
        chain.split->set_intensity(1);
        chain.frame(64, 64, solid(64 * 64, 90, 90, 90, 255));
        ae::SplitMergeFilter* merge = chain.split->get_merge_stage();
        EXPECT_EQ(merge->get_lut_width(), 64);
        EXPECT_EQ(merge->get_dimension(), 16);
        ASSERT_NE(merge->get_tile_texture(0), nullptr);
        ASSERT_NE(merge->get_tile_texture(3), nullptr);
        EXPECT_EQ(merge->get_tile_texture(0)->_width, 512);
        EXPECT_EQ(merge->get_tile_texture(3)->_width, 64);
        // In a 64 x 64 frame, (40, 40) falls in tile 4 (column 1, row 1), which is graded by the
        // small blue table.
        expect_near(pixel_at(chain.capture->pixels, 64, 40, 40), {0, 0, 200, 255});
    });
}

}  // namespace

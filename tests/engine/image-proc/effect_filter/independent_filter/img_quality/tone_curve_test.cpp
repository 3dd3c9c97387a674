/*
 * Checks how the colour stage builds its 256-texel curve texture: texel i holds the curved level i
 * for R, G and B, with alpha 255. The texture is built from default curves, from per-channel point
 * arrays, or from a binary curve file. texels_after creates a fresh stage, applies one change,
 * reads the curve texture back and releases the stage. Other cases call the file parser and the
 * curve sampler directly, including inputs they must refuse or clamp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/img_quality/tone_curve.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_quality_filter.h"
#include "tune_color_fixture.h"
#include "support/test_support.h"

namespace {

using ae::TuneColorQualityFilter;

// One curve of a curve file: (output, input) pairs in levels.
using FileCurve = std::vector<std::pair<int, int>>;

// Every value is written as two bytes, high byte first: a leading 1, the curve count, then for
// each curve its point count followed by its (output, input) pairs.
std::string curve_file(const std::vector<FileCurve>& curves) {
    std::string bytes;
    const auto put = [&bytes](int value) {
        bytes += static_cast<char>((value >> 8) & 0xff);
        bytes += static_cast<char>(value & 0xff);
    };
    put(1);
    put(static_cast<int>(curves.size()));
    for (const FileCurve& curve : curves) {
        put(static_cast<int>(curve.size()));
        for (const auto& point : curve) {
            put(point.first);
            put(point.second);
        }
    }
    return bytes;
}

// kIdentity maps input 0 to output 0 and 255 to 255. kInverse sends input 0 to 255 and input 255
// to 0.
const FileCurve kIdentity = {{0, 0}, {255, 255}};
const FileCurve kInverse = {{255, 0}, {0, 255}};

std::vector<uint8_t> identity_texels() {
    std::vector<uint8_t> texels;
    // Texel i is (i, i, i, 255), which is what the identity curves give.
    for (int i = 0; i < 256; ++i) texels.insert(texels.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 255});
    return texels;
}

std::vector<uint8_t> inverse_red_texels() {
    std::vector<uint8_t> texels = identity_texels();
    // Only red is reversed, matching an inverse curve in slot 1 of a file.
    for (int i = 0; i < 256; ++i) texels[i * 4] = static_cast<uint8_t>(255 - i);
    return texels;
}

class ToneCurveTest : public ae::test::TuneColorTest {
protected:
    // Runs `change` on a fresh colour stage and returns its curve texture read back.
    std::vector<uint8_t> texels_after(const std::function<void(TuneColorQualityFilter&)>& change) {
        // Failed ASSERTs leave only the lambda, so texels stays empty and the later comparisons
        // fail.
        std::vector<uint8_t> texels;
        on_gl([&] {
            TuneColorQualityFilter* stage = TuneColorQualityFilter::create();
            ASSERT_NE(stage, nullptr);
            change(*stage);
            ASSERT_NE(stage->curve_texture(), nullptr);
            EXPECT_TRUE(stage->is_curve_ready());
            texels = ae::test::read_texture(stage->curve_texture());
            stage->release();
        });
        return texels;
    }

    // Holds the curve files that the file cases write.
    ae::test::TempDir dir;
};

TEST_F(ToneCurveTest, DefaultCurvesGiveTheIdentityTexture) {
    EXPECT_EQ(texels_after([](TuneColorQualityFilter&) {}), identity_texels());
}

TEST_F(ToneCurveTest, CurveChangesRefillTheSameTexture) {
    texels_after([](TuneColorQualityFilter& stage) {
        ae::TextureObject* texture = stage.curve_texture();
        ae::test::set_inverse_red_curve(stage);
        // A curve change must refill the existing texture object rather than swap in a new one.
        EXPECT_EQ(stage.curve_texture(), texture);
    });
}

TEST_F(ToneCurveTest, RedPointArraysShapeOnlyTheRedChannel) {
    struct Case {
        std::vector<float> red;
        // Returns -1 for levels this table does not pin, so those levels are skipped.
        std::function<int(int)> expected_red;  // at level i; -1: checked below
    };
    const Case cases[] = {
        // The ends are held flat at the first and last point's levels.
        {{51, 76.5f, 255, 255}, [](int i) { return i <= 50 ? 76 : -1; }},
        {{0, 0, 204, 229.5f}, [](int i) { return i >= 204 ? 229 : -1; }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> texels = texels_after([&](TuneColorQualityFilter& stage) {
            // The count is set first, as half the number of floats, because an array given before
            // its count is refused.
            stage.set_point_count(TuneColorQualityFilter::CURVE_RED, int(c.red.size() / 2));
            stage.set_points(TuneColorQualityFilter::CURVE_RED, c.red.data(), c.red.size());
        });
        ASSERT_EQ(texels.size(), 1024u);
        for (int i = 0; i < 256; ++i) {
            // Green, blue and alpha stay at identity whatever red does.
            EXPECT_EQ(texels[i * 4 + 1], i);
            EXPECT_EQ(texels[i * 4 + 2], i);
            EXPECT_EQ(texels[i * 4 + 3], 255);
            const int red = c.expected_red(i);
            if (red >= 0) {
                EXPECT_EQ(texels[i * 4], red) << "level " << i;
            }
        }
    }
    // A red curve bent down in the middle, under a straight composite curve.
    const std::vector<uint8_t> bent = texels_after([](TuneColorQualityFilter& stage) {
        const float composite[] = {0, 0, 255, 255};
        stage.set_point_count(TuneColorQualityFilter::CURVE_COMPOSITE, 2);
        stage.set_points(TuneColorQualityFilter::CURVE_COMPOSITE, composite, 4);
        // The middle red point (127.5, 63.75) sits below the diagonal, so red at level 128 must
        // drop under 128.
        const float red[] = {0, 0, 127.5f, 63.75f, 255, 255};
        stage.set_point_count(TuneColorQualityFilter::CURVE_RED, 3);
        stage.set_points(TuneColorQualityFilter::CURVE_RED, red, 6);
    });
    EXPECT_LT(bent[128 * 4], 128);
    EXPECT_EQ(bent[128 * 4 + 1], 128);
    EXPECT_EQ(bent[128 * 4 + 2], 128);
}

TEST_F(ToneCurveTest, CurveFilesReplaceAllFourCurves) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<uint8_t> expected;
    };
    // Slot 1 holds the inverse curve, and the expected texture shows that slot 1 drives red.
    const std::string four = curve_file({kIdentity, kInverse, kIdentity, kIdentity});
    const Case cases[] = {
        {"four", four, inverse_red_texels()},
        // A fifth curve is not one of the four and is ignored.
        {"five", curve_file({kIdentity, kInverse, kIdentity, kIdentity, kInverse}), inverse_red_texels()},
        // Neither a file cut short nor one with fewer than four curves changes anything.
        {"truncated", four.substr(0, four.size() - 2), identity_texels()},
        {"three", curve_file({kIdentity, kInverse, kIdentity}), identity_texels()},
        {"empty", "", identity_texels()},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write_file(c.name + ".curves", c.bytes);
        EXPECT_EQ(texels_after([&](TuneColorQualityFilter& stage) { stage.load_curve_file(path); }), c.expected) << c.name;
    }
    // A missing path leaves the default curves.
    EXPECT_EQ(texels_after([&](TuneColorQualityFilter& stage) { stage.load_curve_file(dir.path() + "/missing"); }),
              identity_texels());
}

TEST(ToneCurveFile, DeclaringMorePointsThanItHoldsIsRefused) {
    // The count promises 200 points; the reader must stop at the end of the data.
    std::string bytes = curve_file({kIdentity, kInverse, kIdentity, {{0, 0}}});
    // The last curve's count (2 bytes) and its one point (4 bytes) are the final 6 bytes, so these
    // two bytes set the count to 200.
    bytes[bytes.size() - 6] = 0;
    bytes[bytes.size() - 5] = static_cast<char>(200);
    std::array<ae::CurvePoints, 4> curves;
    EXPECT_FALSE(ae::parse_curve_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), curves));
    // A refused file leaves all four curves empty, with nothing filled partway.
    for (const ae::CurvePoints& curve : curves) EXPECT_TRUE(curve.empty());
}

TEST_F(ToneCurveTest, RefusedPointArraysChangeNothing) {
    ae::test::LogCapture log;
    const float inverse[] = {0, 255, 255, 0};
    // An array set before its count, and one shorter than its count says.
    EXPECT_EQ(texels_after([&](TuneColorQualityFilter& stage) {
                  // Points set with no count yet are refused, and so is the count set after them,
                  // so red stays identity.
                  stage.set_points(TuneColorQualityFilter::CURVE_RED, inverse, 4);
                  stage.set_point_count(TuneColorQualityFilter::CURVE_RED, 2);
              }),
              identity_texels());
    // That refusal logs no "cannot hold" message.
    EXPECT_FALSE(log.contains("cannot hold"));
    EXPECT_EQ(texels_after([&](TuneColorQualityFilter& stage) {
                  stage.set_point_count(TuneColorQualityFilter::CURVE_RED, 3);
                  // Four floats cannot hold 3 points. The null, zero-length call after it changes
                  // nothing either.
                  stage.set_points(TuneColorQualityFilter::CURVE_RED, inverse, 4);
                  stage.set_points(TuneColorQualityFilter::CURVE_RED, nullptr, 0);
              }),
              identity_texels());
    // Red is curve 1 in the log message.
    EXPECT_TRUE(log.contains("TuneColorQualityFilter curve 1: 4 values cannot hold 3 points"));
    // The same array with a count it holds is taken.
    EXPECT_EQ(texels_after(ae::test::set_inverse_red_curve), inverse_red_texels());
}

TEST(ToneCurveSampling, RepeatedXKeepsItsFirstPointAndLevelsStayInRange) {
    // Two points share x = 100/255. The first one, y = 50/255, wins, so level 100 samples to 50.
    const ae::CurvePoints repeated = {{0.0f, 0.0f}, {100 / 255.0f, 50 / 255.0f}, {100 / 255.0f, 200 / 255.0f}, {1.0f, 1.0f}};
    // A file's 16-bit levels may lie far above the top level, at the ends too.
    const ae::CurvePoints above = {{0.0f, 0.0f}, {0.5f, 40.0f}, {0.9f, 100.0f}};
    for (const ae::CurvePoints& points : {repeated, above}) {
        const std::vector<double> levels = ae::sample_tone_curve(points);
        ASSERT_EQ(levels.size(), 256u);
        for (double level : levels) {
            EXPECT_TRUE(std::isfinite(level));
            EXPECT_GE(level, 0.0);
            EXPECT_LE(level, 255.0);
        }
    }
    EXPECT_NEAR(ae::sample_tone_curve(repeated)[100], 50.0, 1e-3);
    // Points that collapse to one x define no curve.
    EXPECT_TRUE(ae::sample_tone_curve({{0.5f, 0.1f}, {0.5f, 0.9f}}).empty());
    EXPECT_TRUE(ae::sample_tone_curve({{0.5f, 0.1f}}).empty());
}

}  // namespace

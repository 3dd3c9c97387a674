/*
 * Runs the face cover filter for one frame over a grey frame and checks its output pixel by pixel
 * against the face cover mesh, located on the CPU from the same landmark store the filter reads.
 * Each test feeds a synthetic centred face to the store, writes an 8 by 8 red mask PNG for the
 * filter to load, and hands the filter three inputs: the frame, a copy and a blurred frame. The
 * tests cover the lift inside the mesh, the guided-coefficient path, half-face toning when the
 * head turns, pass-through without a face or mask, GL state after a draw, debug mesh lines, setter
 * clamping and logging, and registration by class name.
 */
#include "engine/image-proc/effect_filter/makeup_common/face_cover_filter.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "filter_fixture.h"
#include "support/mesh_coverage.h"
#include "support/synthetic_face.h"
#include "support/test_support.h"

namespace {

using ae::FaceCoverFilter;
using ae::LandMark;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using ae::test::MeshCoverage;
using ae::test::solid;

constexpr int kWidth = 120;
constexpr int kHeight = 160;
// 102 / 255 = 0.4 and 153 / 255 = 0.6, the grey levels that the expected values below are worked
// from.
constexpr uint8_t kFrame = 102;    // 0.4
constexpr uint8_t kBlurred = 153;  // 0.6
// 0.4 lifted towards 0.6 at the default curve (1.5, 0.05, at most 0.3): 0.4 + 0.3.
constexpr double kToned = 178.5;

class FaceCoverFilterTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        // The process id in the name gives test processes running at the same time separate mask
        // files.
        mask_path = ::testing::TempDir() + "face_cover_mask_" + std::to_string(getpid()) + ".png";
        // 64 pixels fill the 8 by 8 mask with a row stride of 8 * 4 bytes; stbi_write_png returns
        // 0 when it fails to write.
        const std::vector<uint8_t> red = solid(64, 255, 0, 0, 255);
        ASSERT_NE(stbi_write_png(mask_path.c_str(), 8, 8, 4, red.data(), 8 * 4), 0);
    }
    void TearDown() override {
        std::remove(mask_path.c_str());
        FilterGLTest::TearDown();
    }
    // One frame: input 0 the grey frame, input 1 `copy`, input 2 `blurred` (by default the
    // brighter blurred frame).
    std::vector<uint8_t> run(FaceCoverFilter* filter, const std::vector<uint8_t>& copy,
                             const std::vector<uint8_t>& blurred = solid(kWidth * kHeight, kBlurred, kBlurred, kBlurred, 255)) {
        // The sink is attached before update so that it takes the frame; targets are removed and
        // the inputs released afterwards, so each call starts with no target and no input left
        // over.
        CaptureTarget sink;
        filter->add_target(&sink);
        TextureObject* inputs[3] = {make_texture(kWidth, kHeight, solid(kWidth * kHeight, kFrame, kFrame, kFrame, 255)),
                                    make_texture(kWidth, kHeight, copy),
                                    make_texture(kWidth, kHeight, blurred)};
        // Input 0 is the frame, input 1 the copy and input 2 the blurred frame or coefficients.
        for (int i = 0; i < 3; ++i) filter->set_input_texture_object(inputs[i], ae::ROTATION_NONE, i);
        filter->update(1);
        filter->remove_all_targets();
        for (TextureObject* input : inputs) input->release(true);
        return sink.pixels;
    }
    std::vector<uint8_t> grey_copy() const { return solid(kWidth * kHeight, kFrame, kFrame, kFrame, 255); }
    // Inside the face-cover mesh a pixel is toned when `toned(u)` says so; outside it stays grey.
    template <typename Toned>
    void expect_cover(const std::vector<uint8_t>& out, Toned toned, double toned_value = kToned) {
        // The points and mesh come from the same store the filter reads, so the CPU coverage
        // matches what it drew.
        std::vector<float> points, tex_coords;
        std::vector<int> indices;
        ASSERT_TRUE(LandMark::get_instance()->get_dense_face_points(points, 0));
        ASSERT_TRUE(LandMark::get_instance()->get_face_cover_mesh(indices, tex_coords));
        ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4);
        int counts[2] = {0, 0};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const MeshCoverage at = ae::test::locate_in_mesh(x + 0.5f, y + 0.5f, kWidth, kHeight, points, indices, tex_coords);
                // Pixels on a triangle edge, and those within 0.05 of the mesh's middle column u =
                // 0.5 where the turned-head case switches from toned to untoned, are skipped so
                // that rasterisation at a boundary cannot fail the check.
                if (at.side == MeshCoverage::edge || (at.side == MeshCoverage::inside && std::abs(at.u - 0.5f) < 0.05f)) continue;
                const bool lifted = at.side == MeshCoverage::inside && toned(at.u);
                const uint8_t* got = &out[(y * kWidth + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    // Within 2 steps of 255 on each colour channel.
                    ASSERT_NEAR(got[c], lifted ? toned_value : kFrame, 2) << "pixel " << x << "," << y << " u " << at.u;
                }
                // counts[0] holds the pixels left at the frame grey and counts[1] the lifted ones.
                ++counts[lifted];
            }
        }
        // Both regions must be large, so a filter that draws nothing, or everything, cannot pass.
        EXPECT_GT(counts[0], 1000);
        EXPECT_GT(counts[1], 300);
    }

    std::string mask_path;
};

TEST_F(FaceCoverFilterTest, FaceIsTonedUpInsideTheMeshAndLeftAloneElsewhere) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        // Every covered pixel is lifted, whatever its u.
        expect_cover(run(filter, grey_copy()), [](float) { return true; });
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, GuidedCoefficientsAreRebuiltAndWeighedAtFourFifths) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    // a = 0, b = 0.6: the rebuilt colour is the same 0.6 as the blurred frame above, and the
    // intensity 1.0 becomes 0.8, so 0.4 moves to mix(0.4, 0.7, 0.8) = 0.64.
    const std::vector<uint8_t> coefficients = solid(kWidth * kHeight, kBlurred, kBlurred, kBlurred, 0);
    // Blur type 0 makes the filter read input 2 as the coefficient image, with colour 0.6 and
    // alpha 0; the expected 0.64 * 255 is about 163.
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        filter->set_blur_type(0);
        expect_cover(run(filter, grey_copy(), coefficients), [](float) { return true; }, 0.64 * 255);
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, HeadTurnedPastTheLimitTonesOnlyTheNearHalf) {
    for (float yaw : {30.0f, -30.0f}) {
        SCOPED_TRACE(yaw);
        ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight, yaw));
        on_gl([&] {
            FaceCoverFilter* filter = FaceCoverFilter::create();
            ASSERT_NE(filter, nullptr);
            ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
            // Positive yaw tones only the half with u up to 0.5, negative yaw only the half from
            // 0.5.
            expect_cover(run(filter, grey_copy()), [yaw](float u) { return yaw > 0 ? u <= 0.5f : u >= 0.5f; });
            filter->release();
        });
    }
}

TEST_F(FaceCoverFilterTest, WithoutAFaceOrAMaskTheOutputIsTheCopy) {
    const std::vector<uint8_t> copy = ae::test::position_image(kWidth, kHeight);
    // The first filter has a mask but no face has been fed yet; the second, after the face, has no
    // mask path, and both must return the copy byte for byte.
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        EXPECT_EQ(run(filter, copy), copy);
        filter->release();
    });
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(run(filter, copy), copy);
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, CullingAndAllFourBlendFactorsAreAsBefore) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        // Non-default culling and separate blend factors are set before the draw and must all read
        // back unchanged afterwards.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
        run(filter, grey_copy());
        GLint mode = 0, factors[4] = {0, 0, 0, 0};
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        glGetIntegerv(GL_CULL_FACE_MODE, &mode);
        EXPECT_EQ(mode, GL_FRONT);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        glGetIntegerv(GL_BLEND_SRC_RGB, &factors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &factors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &factors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &factors[3]);
        EXPECT_EQ(factors[0], GL_ONE);
        EXPECT_EQ(factors[1], GL_ZERO);
        EXPECT_EQ(factors[2], GL_DST_ALPHA);
        EXPECT_EQ(factors[3], GL_ONE_MINUS_DST_ALPHA);
        // The context goes back to the GL defaults, blending and culling off with back-face
        // culling, so that later tests start from them.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, DebugModeDrawsGreenMeshLinesOverTheFaceOnly) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    std::vector<float> points;
    ASSERT_TRUE(LandMark::get_instance()->get_dense_face_points(points, 0));
    // The dense points are interleaved x, y in 0 to 1, so i % 2 picks the axis; low starts at 1
    // and high at 0 so the first point sets both bounds.
    float low[2] = {1.0f, 1.0f}, high[2] = {0.0f, 0.0f};
    for (size_t i = 0; i < points.size(); ++i) {
        low[i % 2] = std::min(low[i % 2], points[i]);
        high[i % 2] = std::max(high[i % 2], points[i]);
    }
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        ASSERT_TRUE(filter->get_property_helper()->set_property("debug_draw_mode", 1));
        // set_property still returns true for -1, but the mode stays 1.
        ASSERT_TRUE(filter->get_property_helper()->set_property("debug_draw_mode", -1));
        EXPECT_EQ(filter->get_debug_draw_mode(), 1);
        const std::vector<uint8_t> out = run(filter, grey_copy());
        ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4);
        int green = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &out[(y * kWidth + x) * 4];
                // A pixel counts as green when green is above 200 and red and blue are below 120;
                // every such pixel must lie within the box of the face points.
                if (!(p[1] > 200 && p[0] < 120 && p[2] < 120)) continue;
                ++green;
                // One pixel of slack for line rasterisation at the outline.
                EXPECT_GE(x + 1, low[0] * kWidth) << x << "," << y;
                EXPECT_LE(x - 1, high[0] * kWidth) << x << "," << y;
                EXPECT_GE(y + 1, low[1] * kHeight) << x << "," << y;
                EXPECT_LE(y - 1, high[1] * kHeight) << x << "," << y;
            }
        }
        EXPECT_GT(green, 100);
        // Mode 0 removes the drawer: the cover alone again.
        ASSERT_TRUE(filter->get_property_helper()->set_property("debug_draw_mode", 0));
        EXPECT_EQ(filter->get_debug_draw_mode(), 0);
        expect_cover(run(filter, grey_copy()), [](float) { return true; });
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, SettersClampRefuseNanAndLog) {
    ae::test::LogCapture log;
    on_gl([&] {
        FaceCoverFilter* filter = FaceCoverFilter::create();
        ASSERT_NE(filter, nullptr);
        // 2.5 is clamped to 1.0, and one log line reports the clamped value; the second match
        // checks that exactly one line carries the filter's tag.
        ASSERT_TRUE(filter->get_property_helper()->set_property("intensity_green", 2.5f));
        EXPECT_FLOAT_EQ(filter->get_intensity_green(), 1.0f);
        EXPECT_EQ(log.matching("[face cover log] intensity_green 1.000000\n").size(), 1u);
        EXPECT_EQ(log.matching("(face_cover_filter:").size(), 1u);
        filter->set_intensity_red(0.25f);
        // NaN is refused: the value stays 0.25 and one line says so.
        filter->set_intensity_red(std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ(filter->get_intensity_red(), 0.25f);
        EXPECT_EQ(log.matching("[face cover log] intensity_red is nan\n").size(), 1u);

        // The default curve is 1.5, 0.05 and 0.3; after corrections 0.2 and 0.6 it reads 1.2,
        // 0.038 and 0.24.
        FaceCoverFilter::ToneUp curve = filter->tone_up();
        EXPECT_FLOAT_EQ(curve.value_1, 1.5f);
        filter->set_correction(0, 0.2f);
        filter->set_correction(1, 0.6f);
        // Only the two levels exist; other indices and NaN change nothing.
        filter->set_correction(2, 0.0f);
        filter->set_correction(-1, 0.0f);
        filter->set_correction(0, std::numeric_limits<float>::quiet_NaN());
        curve = filter->tone_up();
        EXPECT_NEAR(curve.value_1, 1.2f, 1e-6);
        EXPECT_NEAR(curve.value_2, 0.038f, 1e-6);
        EXPECT_NEAR(curve.max_clamp, 0.24f, 1e-6);
        EXPECT_EQ(log.matching("[face cover log] correction is nan\n").size(), 1u);
        // With corrections disabled the defaults come back while the stored corrections are kept.
        filter->set_correction_enable(0);
        curve = filter->tone_up();
        EXPECT_FLOAT_EQ(curve.value_1, 1.5f);
        EXPECT_FLOAT_EQ(curve.value_2, 0.05f);
        EXPECT_FLOAT_EQ(curve.max_clamp, 0.3f);
        filter->release();
    });
}

TEST_F(FaceCoverFilterTest, RegisteredUnderItsClassName) {
    // The filters must be registered before Filter::create can find one by the name
    // "FaceCoverFilter".
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    on_gl([&] {
        ae::Filter* filter = ae::Filter::create("FaceCoverFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_NE(dynamic_cast<FaceCoverFilter*>(filter), nullptr);
        filter->release();
    });
}

}  // namespace

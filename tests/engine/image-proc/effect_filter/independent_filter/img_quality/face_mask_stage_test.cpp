/*
 * Checks the face-mask filter against geometry worked out on the CPU. SetUp writes an 8 x 8 PNG
 * whose top four rows and bottom four rows hold two colours, and TearDown deletes it. Each test
 * either feeds a centred synthetic face into the LandMark singleton or leaves it out, then builds
 * a filter on the GL thread. run renders one frame of a flat 120 x 160 texture. expect_mask reads
 * the same face back from the store at timestamp 1, classifies every pixel centre against the face
 * cover mesh, and requires zero outside the mesh or the matching mask band inside it.
 */
#include <gtest/gtest.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/face_mask_filter.h"
#include "filter_fixture.h"
#include "support/mesh_coverage.h"
#include "support/synthetic_face.h"

namespace {

using ae::LandMark;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using ae::test::solid;

constexpr int kWidth = 120;
constexpr int kHeight = 160;
// The mask image: its first rows in one colour, its last rows in another.
constexpr uint8_t kFirstRows[4] = {200, 100, 50, 255};
constexpr uint8_t kLastRows[4] = {40, 220, 120, 255};

class FaceMaskStageTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        // The process id keeps concurrent test processes from writing to the same temporary file.
        mask_path = ::testing::TempDir() + "face_mask_" + std::to_string(getpid()) + ".png";
        // solid(32, ...) is 32 RGBA pixels, four rows of eight; appending the second block of 32
        // gives the 64 pixels of an 8 x 8 image.
        std::vector<uint8_t> mask = solid(32, kFirstRows[0], kFirstRows[1], kFirstRows[2], kFirstRows[3]);
        const std::vector<uint8_t> last = solid(32, kLastRows[0], kLastRows[1], kLastRows[2], kLastRows[3]);
        mask.insert(mask.end(), last.begin(), last.end());
        // The row stride is 8 pixels times 4 bytes; stbi_write_png returns 0 when it cannot write
        // the file.
        ASSERT_NE(stbi_write_png(mask_path.c_str(), 8, 8, 4, mask.data(), 8 * 4), 0);
    }
    void TearDown() override {
        std::remove(mask_path.c_str());
        FilterGLTest::TearDown();
    }
    // One frame of the mask pass; row 0 of the result is frame row 0.
    std::vector<uint8_t> run(FaceMaskFilter* filter) {
        CaptureTarget sink;
        filter->add_target(&sink);
        // The grey value never appears in any expectation, because the output is either the mask
        // or zero; only the frame's size matters.
        TextureObject* frame = make_texture(kWidth, kHeight, solid(kWidth * kHeight, 90, 90, 90, 255));
        filter->set_input_texture_object(frame, ae::ROTATION_NONE, 0);
        // Timestamp 1 is the one expect_mask selects in the landmark store before it reads the
        // face points back.
        filter->update(1);
        // The sink is a local, so it must be detached before it is destroyed.
        filter->remove_all_targets();
        frame->release(true);
        return sink.pixels;
    }
    // Every pixel well outside the mesh reads 0. Inside, the mesh's texture coordinates run bottom
    // up, so a pixel whose v is above one half shows the image's first rows (`high_v`), one below
    // shows its last rows (`low_v`); pixels where the two rows blend are skipped.
    void expect_mask(const std::vector<uint8_t>& out, const uint8_t* high_v, const uint8_t* low_v) {
        std::vector<float> points;
        std::vector<int> indices;
        std::vector<float> tex_coords;
        LandMark* store = LandMark::get_instance();
        store->set_current_time_stamp(1);
        ASSERT_TRUE(store->get_dense_face_points(points, 0));
        ASSERT_TRUE(store->get_face_cover_mesh(indices, tex_coords));
        ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4);
        int counts[3] = {0, 0, 0};  // outside, low v, high v
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Sampling at x + 0.5, y + 0.5 tests each pixel at its centre.
                const ae::test::MeshCoverage at =
                    ae::test::locate_in_mesh(x + 0.5f, y + 0.5f, kWidth, kHeight, points, indices, tex_coords);
                const auto side = at.side;
                // A pixel that the mesh boundary crosses may be only partly covered, so neither
                // value is required there.
                if (side == ae::test::MeshCoverage::edge) continue;
                // Linear filtering mixes the mask's two colour bands near v = 0.5, so a band of
                // 0.08 on either side of it is skipped.
                if (side == ae::test::MeshCoverage::inside && std::abs(at.v - 0.5f) < 0.08f) continue;
                const uint8_t* inside = at.v > 0.5f ? high_v : low_v;
                const uint8_t* got = &out[(y * kWidth + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    const int want = side == ae::test::MeshCoverage::inside ? inside[c] : 0;
                    ASSERT_NEAR(got[c], want, 2) << "pixel " << x << "," << y << " channel " << c;
                }
                // Index 0 counts pixels outside the mesh, index 1 inside pixels with low v, and
                // index 2 inside pixels with high v.
                ++counts[side == ae::test::MeshCoverage::inside ? (at.v > 0.5f ? 2 : 1) : 0];
            }
        }
        // The minimum counts keep the check from passing vacuously, for example when the mesh is
        // empty and every pixel counts as outside.
        EXPECT_GT(counts[0], 1000);
        EXPECT_GT(counts[1], 50);
        EXPECT_GT(counts[2], 100);
    }

    std::string mask_path;
};

TEST_F(FaceMaskStageTest, MaskImageInsideTheFaceCoverMeshAndZeroElsewhere) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    on_gl([&] {
        FaceMaskFilter* filter = FaceMaskFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        expect_mask(run(filter), kFirstRows, kLastRows);
        // Later frames only refill the vertex buffers.
        expect_mask(run(filter), kFirstRows, kLastRows);
        filter->release();
    });
}

TEST_F(FaceMaskStageTest, WithoutAMaskImageFacesAreOpaqueBlack) {
    ASSERT_TRUE(ae::test::feed_centred_face(*LandMark::get_instance(), kWidth, kHeight));
    const uint8_t black[4] = {0, 0, 0, 255};
    on_gl([&] {
        FaceMaskFilter* filter = FaceMaskFilter::create();
        ASSERT_NE(filter, nullptr);
        // A path that does not exist makes the setter return false; inside pixels then read {0, 0,
        // 0, 255}, and outside pixels stay all zero.
        EXPECT_FALSE(filter->set_mask_texture_path(mask_path + ".missing"));
        expect_mask(run(filter), black, black);
        filter->release();
    });
}

TEST_F(FaceMaskStageTest, WithoutAFaceTheMaskIsAllZero) {
    on_gl([&] {
        FaceMaskFilter* filter = FaceMaskFilter::create();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->set_mask_texture_path(mask_path));
        const std::vector<uint8_t> out = run(filter);
        ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4);
        // With no face fed, every byte must be zero, alpha included.
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
        filter->release();
    });
}

}  // namespace

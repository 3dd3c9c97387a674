/*
 * Checks the grade-based choice of which image file a texture load reads: a grade from the engine
 * config picks the _low or _mid sibling of a path when that file exists, and otherwise the path
 * itself. A load decodes the file into pixels held on the texture and sets its size, and marks a
 * size change only when the size is new. A failed load leaves the texture as it was, and a GL
 * fixture shows the held pixels reach the texture at its next use.
 */
#include "engine/image-proc/texture/graded_texture_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"
#include "support/lut_images.h"
#include "support/test_support.h"

namespace {

using ae::TextureObject;
using ae::test::solid;
using ae::test::TempDir;
using ae::test::write_png;

// The grade is a process-wide config value that outlives a test, so every test sets it before
// loading.
void set_grade(int grade) { ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_LUT_QUALITY, grade); }

// Each variant has its own width, so the decoded size tells which file was read.
constexpr int kFullWidth = 4;
constexpr int kLowWidth = 1;
constexpr int kMidWidth = 2;

// An ASSERT inside a void helper ends only this helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test when a write fails.
void write_variant(const TempDir& dir, const std::string& relative, int width) {
    // write_file makes the folders the image goes into.
    ASSERT_TRUE(write_png(dir.write_file(relative, ""), width, 1, solid(width, 10, 20, 30, 255)));
}

// Traced from the table: grades 0 and 1 take lut_low.png, grade 2 takes lut_mid.png, and grades 3,
// 4 and -1 keep lut.png. A missing variant falls back to lut.png, never to the other variant, as
// grade 1 with only _mid shows.
TEST(GradedTextureLoadTest, TheGradePicksAVariantOnlyWhenItOpens) {
    struct Case {
        int grade;
        bool low, mid;
        int expected_width;
    };
    const Case cases[] = {
        {1, true, false, kLowWidth},  {0, true, true, kLowWidth},   {2, true, false, kFullWidth},
        {2, true, true, kMidWidth},   {3, true, true, kFullWidth},  {-1, true, true, kFullWidth},
        {1, false, true, kFullWidth}, {4, true, true, kFullWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grade " << c.grade << " low " << c.low << " mid " << c.mid);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(write_variant(dir, "res/lut.png", kFullWidth));
        if (c.low) ASSERT_NO_FATAL_FAILURE(write_variant(dir, "res/lut_low.png", kLowWidth));
        if (c.mid) ASSERT_NO_FATAL_FAILURE(write_variant(dir, "res/lut_mid.png", kMidWidth));
        set_grade(c.grade);
        TextureObject texture(0, 0, false, nullptr);
        ASSERT_TRUE(ae::load_graded_texture(&texture, dir.path() + "/res/lut.png"));
        EXPECT_EQ(texture._width, c.expected_width);
        EXPECT_EQ(texture._height, 1);
        // Four bytes per pixel over a single row, so the mid case holds 2 * 4 = 8 bytes.
        EXPECT_EQ(texture.pending_pixels_length(), static_cast<size_t>(c.expected_width) * 4);
    }
}

// A bare file name resolves against the working directory, so the test moves into the folder, and
// the variant must come back bare as well, with no folder added.
TEST(GradedTextureLoadTest, APathWithoutFolderTriesItsVariantWithoutFolderToo) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(write_variant(dir, "lut.png", kFullWidth));
    ASSERT_NO_FATAL_FAILURE(write_variant(dir, "lut_mid.png", kMidWidth));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(ae::graded_image_path("lut.png", 2), "lut_mid.png");
    EXPECT_EQ(ae::graded_image_path("lut.png", 1), "lut.png");
    set_grade(2);
    TextureObject texture(0, 0, false, nullptr);
    EXPECT_TRUE(ae::load_graded_texture(&texture, "lut.png"));
    EXPECT_EQ(texture._width, kMidWidth);
    ASSERT_EQ(chdir(previous), 0);
}

// A 512 x 512 texture loaded from a 256 x 256 file is flagged for recreation, while a 512 x 512
// file leaves the flag clear. Grade 3 keeps the given paths.
TEST(GradedTextureLoadTest, OnlyANewSizeMarksTheTextureForRecreation) {
    TempDir dir;
    ASSERT_TRUE(write_png(dir.path() + "/small.png", 256, 256, solid(256 * 256, 1, 2, 3, 255)));
    ASSERT_TRUE(write_png(dir.path() + "/same.png", 512, 512, solid(512 * 512, 1, 2, 3, 255)));
    set_grade(3);
    TextureObject resized(512, 512, false, nullptr);
    ASSERT_TRUE(ae::load_graded_texture(&resized, dir.path() + "/small.png"));
    EXPECT_TRUE(resized._size_changed);
    EXPECT_EQ(resized._width, 256);
    EXPECT_EQ(resized._height, 256);
    TextureObject kept(512, 512, false, nullptr);
    ASSERT_TRUE(ae::load_graded_texture(&kept, dir.path() + "/same.png"));
    EXPECT_FALSE(kept._size_changed);
}

TEST(GradedTextureLoadTest, NothingDecodableLeavesTheTextureUntouched) {
    TempDir dir;
    const std::string garbage = dir.write_file("garbage.png", "not an image");
    set_grade(1);
    // An empty path, a missing file and a file of plain text must each fail without touching the 8
    // x 4 size, the size-change flag or the pending pixels.
    for (const std::string& path : {std::string(), dir.path() + "/missing.png", garbage}) {
        SCOPED_TRACE(path);
        TextureObject texture(8, 4, false, nullptr);
        EXPECT_FALSE(ae::load_graded_texture(&texture, path));
        EXPECT_EQ(texture._width, 8);
        EXPECT_EQ(texture._height, 4);
        EXPECT_FALSE(texture._size_changed);
        EXPECT_EQ(texture.pending_pixels_length(), 0u);
    }
}

class GradedTextureUploadTest : public ae::test::FilterGLTest {};

// The earlier tests see the pixels only as pending bytes. Reading the texture back through GL
// shows the same bytes arrive once it is used.
TEST_F(GradedTextureUploadTest, TheDecodedPixelsReachGlAtTheNextUse) {
    TempDir dir;
    const std::vector<uint8_t> pixels = ae::test::position_image(5, 3);
    ASSERT_TRUE(write_png(dir.path() + "/image.png", 5, 3, pixels));
    set_grade(3);
    on_gl([&] {
        TextureObject* texture = TextureObject::create(0, 0, nullptr);
        ASSERT_TRUE(ae::load_graded_texture(texture, dir.path() + "/image.png"));
        EXPECT_EQ(ae::test::read_texture(texture), pixels);
        texture->release(true);
    });
}

}  // namespace

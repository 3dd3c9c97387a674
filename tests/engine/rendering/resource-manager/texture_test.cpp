/*
 * Exercises texture loading in the resource system: built-ins and their recreation after a reset,
 * reloads, sampler flags from GL filters, format choice for .hdr paths, failing files, textures
 * from pixels, cube maps from per-face files, shared textures and video frames. Textures are
 * GpuTextureRef holders. The table keeps one reference and callers keep others. Removing or
 * replacing a table entry leaves the GPU object alive for any other holder, as the gl_objects
 * counts and texel read-backs check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource_fixture.h"

namespace ae::test {
namespace {

TEST_F(ResourceSystemTest, BuiltinTexturesReadBackAndComeBackAfterAReset) {
    struct Builtin {
        HashedName name;
        std::vector<uint8_t> texel;
    };
    const Builtin builtins[] = {
        {"white", {255, 255, 255, 255}}, {"transparent", {0, 0, 0, 0}}, {"red", {255, 0, 0, 255}}};
    const GpuTextureRef loaded = resources->load_texture({"a.png"});
    EXPECT_EQ(loaded, nullptr);  // no file yet
    write_png("a.png", 1, 1, {1, 2, 3, 4});
    GpuTextureRef before = resources->load_texture({"a.png"});
    ASSERT_TRUE(is_live(before));
    const GpuTextureRef old_white = resources->find_texture("white");
    // There are two rounds. The built-ins are checked right after init and again after
    // reset_resources has remade them. Each round ends in a reset, which also drops a.png from the
    // table.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after init" : "after reset");
        for (const Builtin& builtin : builtins) {
            const GpuTextureRef texture = resources->find_texture(builtin.name);
            ASSERT_TRUE(is_live(texture)) << builtin.name.text;
            EXPECT_EQ(texture->width, 1u);
            // texels runs a frame first, so the upload queued at creation has reached the device
            // before the read-back.
            EXPECT_EQ(texels(texture), builtin.texel) << builtin.name.text;
        }
        EXPECT_TRUE(is_live(resources->find_texture("cubemap")));
        resources->reset_resources();
    }
    // The reset dropped the table's references: the loaded file is loaded anew on its next
    // request, and the old objects live on with their holders only.
    EXPECT_EQ(resources->find_texture("a.png"), nullptr);
    const GpuTextureRef after = resources->load_texture({"a.png"});
    ASSERT_TRUE(is_live(after));
    // This is a new object because the table no longer held before, yet before still reads its own
    // pixels below.
    EXPECT_NE(after, before);
    // The reset remade the built-ins as new objects.
    EXPECT_NE(resources->find_texture("white"), old_white);
    EXPECT_EQ(texels(before), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ResourceSystemTest, AReloadMakesANewTextureWhileAHolderKeepsTheOld) {
    write_png("tex.png", 2, 1, {10, 20, 30, 255, 40, 50, 60, 255});
    // This pair of GL filter values yields flags 0x140, which the texture keeps as given.
    const uint32_t flags = gl_filters_to_sampler_flags(0x2600, 0x2600);
    GpuTextureRef first = resources->load_texture({"tex.png"}, {}, flags);
    ASSERT_TRUE(is_live(first));
    EXPECT_EQ(first->sampler_flags, 0x140u);
    // A second load without reload returns the cached texture, even though it passes default
    // flags.
    EXPECT_EQ(resources->load_texture({"tex.png"}), first);
    write_png("tex.png", 2, 1, {1, 1, 1, 255, 2, 2, 2, 255});
    TextureSource reload{"tex.png"};
    // reload makes load_texture read the file again and replace the table entry, rather than
    // return the cached one.
    reload.reload = true;
    const GpuTextureRef second = resources->load_texture(reload);
    ASSERT_TRUE(is_live(second));
    EXPECT_NE(second, first);
    EXPECT_EQ(resources->find_texture("tex.png"), second);
    EXPECT_EQ(texels(first), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    EXPECT_EQ(texels(second), (std::vector<uint8_t>{1, 1, 1, 255, 2, 2, 2, 255}));
    // Dropping the test's last reference to first destroys exactly its GL object. second is still
    // held by the table.
    const uint32_t with_both = gl_objects();
    first.reset();
    EXPECT_EQ(gl_objects(), with_both - 1);

    // Removing takes the table's reference; a second remove finds nothing.
    EXPECT_TRUE(resources->remove_texture({"tex.png"}));
    EXPECT_FALSE(resources->remove_texture({"tex.png"}));
    // second survives its removal from the table because the test still holds it.
    EXPECT_TRUE(is_live(second));
}

TEST_F(ResourceSystemTest, SamplerFlagsOfGlFilters) {
    struct Case {
        uint32_t min, mag, flags;
    };
    // Each case is min filter, mag filter and expected flags. The last case pairs a value that
    // matches no filter with the first mag filter and still yields flags 0x100.
    const Case cases[] = {{0x2600, 0x2600, 0x140}, {0x2601, 0x2601, 0x280}, {0x2700, 0x2601, 0x640},
                          {0x2702, 0x2600, 0x540}, {0x2701, 0x2600, 0x580}, {0x2703, 0x2601, 0x680},
                          {0x1234, 0x2600, 0x100}};
    // std::hex prints a failing min filter in hex, as the table writes it.
    for (const Case& c : cases) EXPECT_EQ(gl_filters_to_sampler_flags(c.min, c.mag), c.flags) << std::hex << c.min;
}

// ".hdr" anywhere in the path, as written, asks for RGBA8; other files keep their format.
TEST_F(ResourceSystemTest, HdrInThePathConvertsToRgba8AndNothingElseDoes) {
    // The two files hold the same one-channel grey pixels, and only the .hdr in the second name
    // changes the format.
    const std::string grey = write_grey_png("foo.png", 2, 2, 128);
    const std::string marked = write_grey_png("foo.hdr.png", 2, 2, 128);
    // A 1x1 Radiance picture of (1, 1, 1).
    const std::string radiance = dir.write_file(
        "FOO.HDR", std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + "\x80\x80\x80\x81");
    struct Case {
        std::string path;
        gfx::TextureFormat::Enum format;
    };
    // load_image_container is checked directly. Plain grey stays R8 and the marked PNG becomes
    // RGBA8. FOO.HDR is upper case, so the .hdr match, taken as written, does not apply and the
    // file keeps its float format.
    const Case cases[] = {{grey, gfx::TextureFormat::R8},
                          {marked, gfx::TextureFormat::RGBA8},
                          {radiance, gfx::TextureFormat::RGBA32F}};
    for (const Case& c : cases) {
        gfx::ImageContainer* image = load_image_container(c.path.c_str());
        ASSERT_NE(image, nullptr) << c.path;
        EXPECT_EQ(image->format, c.format) << c.path;
        // Each container is freed with image_free before the next case.
        gfx::image_free(image);
    }
    const GpuTextureRef converted = resources->load_texture({"foo.hdr.png"});
    ASSERT_TRUE(is_live(converted));
    // Converted from one channel: the missing colour channels read 0, the missing alpha 1.
    EXPECT_EQ(texels(converted), (std::vector<uint8_t>{128, 0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255}));
    // The float Radiance file still makes a texture through load_texture.
    EXPECT_TRUE(is_live(resources->load_texture({"FOO.HDR"})));
}

TEST_F(ResourceSystemTest, AMissingOrEmptyFileLogsOneLineAndGivesNull) {
    dir.write_file("empty.png", "");
    dir.write_file("junk.png", "not an image");
    struct Case {
        const char* name;
        std::string line;
    };
    // A missing file and an empty file each log one line with the full path under the base path. A
    // file that fails to decode logs nothing here, and an empty expected line stands for no log.
    const Case cases[] = {{"missing.png", "can't find " + dir.path() + "/missing.png"},
                          {"empty.png", "empty file " + dir.path() + "/empty.png"},
                          {"junk.png", ""}};
    for (const Case& c : cases) {
        // A LogCapture is made per case, so each case's lines are counted alone.
        LogCapture log;
        EXPECT_EQ(resources->load_texture({c.name}), nullptr) << c.name;
        if (c.line.empty()) {
            EXPECT_TRUE(log.lines().empty()) << c.name;
        } else {
            ASSERT_EQ(log.lines().size(), 1u) << c.name;
            EXPECT_NE(log.lines()[0].text.find(c.line), std::string::npos) << log.lines()[0].text;
        }
    }
}

TEST_F(ResourceSystemTest, PixelsMakeATextureOnceAndNullPixelsNone) {
    const std::vector<uint8_t> rgba = {9, 8, 7, 6, 5, 4, 3, 2};
    // Width 1 and height 2 make the eight bytes two RGBA texels.
    const GpuTextureRef texture = resources->create_texture_from_pixels({"pixels"}, {}, rgba.data(), 1, 2, 0x140);
    ASSERT_TRUE(is_live(texture));
    EXPECT_EQ(texture->sampler_flags, 0x140u);
    EXPECT_EQ(texels(texture), rgba);
    // An existing name returns the cached texture, so the null pixels and size are not used. A new
    // name with null pixels makes nothing.
    EXPECT_EQ(resources->create_texture_from_pixels({"pixels"}, {}, nullptr, 1, 1, 0), texture);
    EXPECT_EQ(resources->create_texture_from_pixels({"other"}, {}, nullptr, 1, 1, 0), nullptr);
}

// Faces in side order: _px, _nx, _py, _ny, _pz, _nz.
const char* const k_sides[] = {"_px", "_nx", "_py", "_ny", "_pz", "_nz"};

// Each case writes a fresh folder of face files, loads sky.png as a cube and expects either a
// texture or no new GL object at all.
TEST_F(ResourceSystemTest, CubeMapsReadEveryFaceOfEveryLevelOrLeaveNothing) {
    struct Case {
        const char* name;
        int mips;
        std::string broken_face;  // written 4x2, or left out when `missing`
        bool missing;
        bool grey;
        bool loads;
    };
    const Case cases[] = {
        {"six faces", 0, "", false, false, true},
        {"three levels of six", 2, "", false, false, true},
        {"a missing last face", 2, "sky_2_nz.png", true, false, false},
        {"a face that is not square", 0, "sky_py.png", false, false, false},
        {"a first face that is not square", 0, "sky_px.png", false, false, false},
        {"a face of another format", 0, "sky_nz.png", false, true, false},
        {"a level face of the wrong size", 1, "sky_1_ny.png", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir faces;
        ResourceManager::get_instance()->set_base_path(faces.path());
        const uint32_t before = gl_objects();
        for (int level = 0; level <= c.mips; ++level) {
            // The base level is 4x4 and each mip halves it: 4, 2, 1 for levels 0 to 2.
            const unsigned size = 4u >> level;
            for (const char* side : k_sides) {
                // Without mips the names carry no level, as in sky_px.png. With mips the level is
                // inserted, as in sky_2_nz.png.
                const std::string name = std::string("sky") + (c.mips ? "_" + std::to_string(level) : "") + side + ".png";
                // The broken face is left out when missing and written grey at the right size when
                // grey. Otherwise it is written 4x2 RGBA, so it is not square.
                if (name == c.broken_face && c.missing) continue;
                if (name == c.broken_face && c.grey) {
                    faces.write_file(name, png(size, size, std::vector<uint8_t>(size * size, 9), LCT_GREY));
                } else if (name == c.broken_face) {
                    faces.write_file(name, png(4, 2, std::vector<uint8_t>(4 * 2 * 4, 9)));
                } else {
                    // Each level's faces are filled with 40 times the level, so the levels hold
                    // different bytes.
                    faces.write_file(name, png(size, size, std::vector<uint8_t>(size * size * 4, uint8_t(40 * level))));
                }
            }
        }
        // mips counts levels below the base, so mips 2 reads three levels of six faces.
        GpuTextureRef cube = resources->load_cube_texture({"sky.png"}, {}, 0, c.mips);
        EXPECT_EQ(is_live(cube), c.loads);
        // A failed load must leave no object behind, including for faces already read.
        EXPECT_EQ(gl_objects(), before + (c.loads ? 1 : 0));
        if (cube) EXPECT_EQ(resources->load_cube_texture({"sky.png"}, {}, 0, c.mips), cube);
        // The entry is removed so the next case, in another folder, loads anew under the same
        // name.
        resources->remove_texture({"sky.png"});
    }
    LogCapture log;
    // The name sky, without .png, is refused and logged.
    EXPECT_EQ(resources->load_cube_texture({"sky"}, {}, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("invalid cube texture file name"));
    // A negative mip count gives null.
    EXPECT_EQ(resources->load_cube_texture({"sky.png"}, {}, 0, -1), nullptr);
}

TEST_F(ResourceSystemTest, ATakenSharedKeyDestroysTheTextureHandedIn) {
    // add_shared_texture takes the handle it is given. When the key is taken, the handle handed in
    // is destroyed.
    const uint32_t start = gl_objects();
    const gfx::TextureHandle first = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8);
    const gfx::TextureHandle second = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8);
    EXPECT_EQ(gl_objects(), start + 2);
    EXPECT_TRUE(resources->add_shared_texture("frame", first, 1, 1));
    EXPECT_FALSE(resources->add_shared_texture("frame", second, 1, 1));
    // second was destroyed at once because its key was taken, and first lives on in the table.
    EXPECT_EQ(gl_objects(), start + 1);
    // An invalid handle is refused, and nothing is stored under other.
    EXPECT_FALSE(resources->add_shared_texture("other", gfx::TextureHandle{}, 1, 1));
    const GpuTextureRef found = resources->find_shared_texture("frame");
    ASSERT_TRUE(is_live(found));
    EXPECT_EQ(found->handle.idx, first.idx);
    EXPECT_EQ(resources->find_shared_texture("other"), nullptr);
    EXPECT_TRUE(resources->remove_shared_texture({"frame"}));
    EXPECT_FALSE(resources->remove_shared_texture({"frame"}));
    // The count stays at start + 1 after the removal because found still holds first.
    EXPECT_EQ(gl_objects(), start + 1);  // the holder keeps it
}

// update_video_texture finds the texture named by the prefix plus _video_texture, as the log line
// shows. It gives that same holder the frame's width, height and texels.
TEST_F(ResourceSystemTest, AVideoFrameOfAnotherSizeRemakesTheTextureAtThatSize) {
    const std::vector<uint8_t> start_pixels(2 * 2 * 4, 7);
    const GpuTextureRef video =
        resources->create_texture_from_pixels({"cam_video_texture"}, {}, start_pixels.data(), 2, 2, 0);
    ASSERT_TRUE(is_live(video));
    struct Case {
        uint32_t width, height;
    };
    // 3x4 grows the texture, 1x1 shrinks it, and a repeated 1x1 frame keeps the size.
    for (const Case& c : {Case{3, 4}, Case{1, 1}, Case{1, 1}}) {
        std::vector<uint8_t> frame_pixels(c.width * c.height * 4);
        // The bytes depend on index and width, so pixels left over from an earlier frame would not
        // match.
        for (size_t i = 0; i < frame_pixels.size(); ++i) frame_pixels[i] = uint8_t(i * 3 + c.width);
        update_video_texture(c.width, c.height, frame_pixels.data(), "cam", 4);
        EXPECT_EQ(video->width, c.width);
        EXPECT_EQ(video->height, c.height);
        EXPECT_EQ(texels(video), frame_pixels);
    }
    LogCapture log;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // The calls above pass 4 as the last argument. A value of 2 is refused with a log line.
    update_video_texture(1, 1, pixel, "cam", 2);
    EXPECT_TRUE(log.contains("video frame cam_video_texture refused"));
    // Null pixels and a prefix with no texture are passed here. The test asserts nothing about
    // either call.
    update_video_texture(1, 1, nullptr, "cam", 4);
    update_video_texture(1, 1, pixel, "none", 4);
}

}  // namespace
}  // namespace ae::test

/*
 * Tests RGBA upload and file load into a reusable texture slot on the GL fixture. A slot of the
 * same size is refilled in place. A slot of another size gets a new texture, and the old one goes
 * back to the context's texture pool. Any bad input leaves the slot and its pixels unchanged.
 */
#include "engine/image-proc/texture/rgba_texture_loader.h"

#include <gtest/gtest.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/context/context.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"

namespace {

using ae::TextureObject;
using ae::test::position_image;
using ae::test::read_texture;
using ae::test::solid;

class RgbaTextureLoaderTest : public ae::test::FilterGLTest {
protected:
    // Counts the pool's textures of this size that carry the default attributes, so a texture
    // handed back by the loader shows up as one more.
    static int pooled(int width, int height) {
        TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
        return ae::Context::get_instance()->get_texture_pool()->pooled_count(width, height, &attributes);
    }
};

TEST_F(RgbaTextureLoaderTest, ASameSizeSlotIsRefilledAndAnotherSizeGoesBackToThePool) {
    on_gl([&] {
        TextureObject* slot = nullptr;
        const std::vector<uint8_t> first = solid(12, 10, 20, 30, 255);
        ASSERT_TRUE(ae::upload_rgba_texture(first.data(), 4, 3, slot));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(read_texture(slot), first);

        TextureObject* const same = slot;
        const std::vector<uint8_t> second = position_image(4, 3);
        ASSERT_TRUE(ae::upload_rgba_texture(second.data(), 4, 3, slot));
        // Same 4 x 3 size, so the very same object is reused rather than replaced.
        EXPECT_EQ(slot, same);
        EXPECT_EQ(read_texture(slot), second);

        const int pooled_before = pooled(4, 3);
        const std::vector<uint8_t> wider = position_image(5, 3);
        // Width 5 differs, so the slot gets another texture and the 4 x 3 one returns to the pool,
        // raising its count by exactly one.
        ASSERT_TRUE(ae::upload_rgba_texture(wider.data(), 5, 3, slot));
        EXPECT_EQ(slot->_width, 5);
        EXPECT_EQ(read_texture(slot), wider);
        EXPECT_EQ(pooled(4, 3), pooled_before + 1);
        slot->release(true);
    });
}

TEST_F(RgbaTextureLoaderTest, BadInputLeavesTheSlotAlone) {
    const std::string missing = ::testing::TempDir() + "rgba_loader_missing.png";
    // The process id keeps this file name apart from other test runs that share the temp folder.
    const std::string garbage = ::testing::TempDir() + "rgba_loader_garbage_" + std::to_string(getpid()) + ".png";
    FILE* file = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an image", file);
    std::fclose(file);
    on_gl([&] {
        TextureObject* slot = nullptr;
        const std::vector<uint8_t> pixels = solid(4, 1, 2, 3, 4);
        ASSERT_TRUE(ae::upload_rgba_texture(pixels.data(), 2, 2, slot));
        TextureObject* const kept = slot;
        // Null pixels, a zero width, a negative height, a missing file and unreadable bytes all
        // fail, and none of them replaces or rewrites the slot.
        EXPECT_FALSE(ae::upload_rgba_texture(nullptr, 2, 2, slot));
        EXPECT_FALSE(ae::upload_rgba_texture(pixels.data(), 0, 2, slot));
        EXPECT_FALSE(ae::upload_rgba_texture(pixels.data(), 2, -1, slot));
        EXPECT_FALSE(ae::load_rgba_texture(missing, slot));
        EXPECT_FALSE(ae::load_rgba_texture(garbage, slot));
        EXPECT_EQ(slot, kept);
        EXPECT_EQ(read_texture(slot), pixels);
        slot->release(true);
    });
    std::remove(garbage.c_str());
}

TEST_F(RgbaTextureLoaderTest, AnImageFileIsDecodedAsRgba) {
    const std::string path = ::testing::TempDir() + "rgba_loader_" + std::to_string(getpid()) + ".png";
    // Three channels on disk: the loader adds an opaque alpha.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7};
    // A stride of 6 is two pixels of three bytes per row.
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 2, 3, rgb.data(), 6), 0);
    on_gl([&] {
        TextureObject* slot = nullptr;
        ASSERT_TRUE(ae::load_rgba_texture(path, slot));
        // Each RGB triple gains alpha 255, so the last pixel 9, 8, 7 becomes 9, 8, 7, 255.
        EXPECT_EQ(read_texture(slot),
                  (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 255}));
        slot->release(true);
    });
    std::remove(path.c_str());
}

}  // namespace

/*
 * Tests TextureObject, a pooled GL texture wrapper that creates its GL name lazily in get_texture.
 * It covers the pool key and the CPU copy that upload_pixels keeps until the texture exists. It
 * also covers when an object becomes poolable, release from other threads, swapping an owned
 * texture for a wrapped one, and rebuilding after a size change. Tests without GL work construct
 * objects directly; the rest run GL calls through on_gl or use the render context's texture pool.
 */
#include "engine/gl_objects/texture_object.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <thread>

#include "support/gl_test_support.h"

namespace {

using ae::TextureObject;
using ae::test::RenderContextTest;

// Starts from the defaults, so only the two format fields differ from the default key.
TextureObject::Attributes with_format(int internal_format, int format) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    attributes.internal_format = internal_format;
    attributes.format = format;
    return attributes;
}

TEST(TextureObjectTest, PoolKeysCarrySizeAndEveryAttribute) {
    struct Case {
        int width, height;
        TextureObject::Attributes attributes;
        ae::PoolKey key;
    };
    // The third case changes only the two format slots, showing those slots are the ones
    // with_format writes.
    const Case cases[] = {
        {720, 1280, TextureObject::_s_default_texture_attributes,
         {720, 1280, {9729, 9729, 33071, 33071, 6408, 6408, 5121, 3553}}},
        {1280, 720, TextureObject::_s_default_texture_attributes,
         {1280, 720, {9729, 9729, 33071, 33071, 6408, 6408, 5121, 3553}}},
        {360, 640, with_format(GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA),
         {360, 640, {9729, 9729, 33071, 33071, 6410, 6410, 5121, 3553}}},
        {0, 0, TextureObject::_s_default_texture_attributes, {0, 0, {9729, 9729, 33071, 33071, 6408, 6408, 5121, 3553}}},
    };
    // A zero size still yields a key carrying the full attribute list.
    for (const Case& c : cases) EXPECT_EQ(ae::Cacheable::pool_key(c.width, c.height, c.attributes), c.key);
}

// The kept length is width × height × bytes per texel: 360×640×2 = 460800, 720×1280×1 = 921600,
// 720×1280×4 = 3686400, 3×5×1 = 15 and 3×5×3 = 45.
TEST(TextureObjectTest, UploadKeepsACopySizedByFormat) {
    struct Case {
        int width, height, format;
        size_t kept;
    };
    const Case cases[] = {
        {360, 640, GL_LUMINANCE_ALPHA, 460800},
        {720, 1280, GL_LUMINANCE, 921600},
        {720, 1280, GL_RGBA, 3686400},
        {3, 5, GL_ALPHA, 15},
        {3, 5, GL_RGB, 45},
        {3, 5, 0x1234, 0},  // a format it cannot size is not kept
    };
    for (const Case& c : cases) {
        TextureObject::Attributes attributes = with_format(c.format, c.format);
        TextureObject texture(c.width, c.height, false, &attributes);
        // The source holds 4 bytes per texel, enough for every format tested.
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * 4, 7);
        texture.upload_pixels(pixels.data());
        EXPECT_EQ(texture.pending_pixels_length(), c.kept) << "format " << c.format;
        // A null upload leaves the earlier pending copy in place.
        texture.upload_pixels(nullptr);
        EXPECT_EQ(texture.pending_pixels_length(), c.kept) << "null upload ignored, format " << c.format;
    }
}

// Without a GL name the object is not poolable, so release(true) deletes it and the pool stays
// empty.
TEST_F(RenderContextTest, FreshTextureMakesNoGlNameAndIsNotPooled) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = context->get_texture_pool()->fetch_object(8, 8, &attributes);
    EXPECT_FALSE(texture->need_be_cached());
    texture->release(true);
    EXPECT_EQ(context->get_texture_pool()->size(), 0u);
}

TEST_F(RenderContextTest, DefaultTextureReturnsToTheRenderPoolFromAnyThread) {
    TextureObject::Attributes defaults = TextureObject::_s_default_texture_attributes;
    TextureObject::Attributes* attributes = &defaults;
    ae::TexturePool* pool = context->get_texture_pool();
    TextureObject* texture = pool->fetch_object(720, 1280, attributes);
    // Creating the GL name on the GL thread is what makes the object poolable.
    on_gl([&] { texture->get_texture(); });
    ASSERT_TRUE(texture->need_be_cached());

    // Released on the IO worker and on a plain thread: both land in the render context's pool.
    ae::ContextDispatcher* dispatcher = ae::ContextDispatcher::get_instance();
    // The extra retain makes the first release only drop the count to 1, so it files nothing; the
    // second, on a plain thread, reaches zero and pools the object.
    texture->retain();
    dispatcher->run_sync([&] { texture->release(true); }, ae::CONTEXT_IO);
    EXPECT_EQ(pool->pooled_count(720, 1280, attributes), 0);
    std::thread([&] { texture->release(true); }).join();
    EXPECT_EQ(pool->pooled_count(720, 1280, attributes), 1);

    TextureObject* again = pool->fetch_object(720, 1280, attributes);
    EXPECT_EQ(again, texture);
    // The pooled object comes back at a count of 1.
    EXPECT_EQ(again->get_reference_count(), 1);
    again->release(true);
}

TEST_F(RenderContextTest, SecondUploadReplacesThePendingOneAndReachesTheTexture) {
    on_gl([] {
        TextureObject texture(2, 2, false, nullptr);
        const std::vector<uint8_t> first = ae::test::solid(4, 255, 0, 0, 255);
        const std::vector<uint8_t> second = ae::test::solid(4, 0, 0, 255, 128);
        // Both uploads happen before the texture exists. Only the second is kept, and get_texture
        // consumes it.
        texture.upload_pixels(const_cast<uint8_t*>(first.data()));
        texture.upload_pixels(const_cast<uint8_t*>(second.data()));
        const unsigned name = texture.get_texture();
        EXPECT_EQ(texture.pending_pixels_length(), 0u);
        EXPECT_EQ(ae::test::read_texture(name, 2, 2), second);
    });
}

TEST_F(RenderContextTest, RowsOfOddByteLengthUploadIntact) {
    on_gl([] {
        // 3 RGB texels make 9-byte rows, which GL's default row alignment of 4 would pad.
        TextureObject::Attributes attributes = with_format(GL_RGB, GL_RGB);
        TextureObject texture(3, 3, false, &attributes);
        std::vector<uint8_t> pixels(27);
        for (int i = 0; i < 27; ++i) pixels[i] = static_cast<uint8_t>(i * 9);
        texture.upload_pixels(pixels.data());
        // read_texture returns 4 bytes per texel, so only the first 3 bytes of each are compared
        // with the RGB source.
        const std::vector<uint8_t> read = ae::test::read_texture(texture.get_texture(), 3, 3);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(std::vector<uint8_t>(read.begin() + i * 4, read.begin() + i * 4 + 3),
                      std::vector<uint8_t>(pixels.begin() + i * 3, pixels.begin() + i * 3 + 3))
                << "texel " << i;
        }
    });
}

// set_texture deletes the owned texture, takes over the outside one with its size and target, and
// becomes unpoolable. Leaving the block destroys the object without deleting the wrapped texture.
TEST_F(RenderContextTest, WrappingDeletesTheOwnedTextureAndNeverTheWrappedOne) {
    on_gl([] {
        GLuint outside = 0;
        glGenTextures(1, &outside);
        glBindTexture(GL_TEXTURE_2D, outside);
        {
            TextureObject texture(4, 4, false, nullptr);
            const unsigned owned = texture.get_texture();
            ASSERT_TRUE(glIsTexture(owned));
            texture.set_texture(outside, 640, 480, GL_TEXTURE_EXTERNAL_OES);
            EXPECT_FALSE(glIsTexture(owned));
            EXPECT_FALSE(texture.need_be_cached());
            EXPECT_EQ(texture.get_texture(), outside);
            EXPECT_EQ(texture._width, 640);
            EXPECT_EQ(texture.attributes().target, GL_TEXTURE_EXTERNAL_OES);
        }
        EXPECT_TRUE(glIsTexture(outside));
        glDeleteTextures(1, &outside);
    });
}

TEST_F(RenderContextTest, SizeChangeMakesANewTexture) {
    on_gl([] {
        TextureObject texture(4, 4, false, nullptr);
        const unsigned first = texture.get_texture();
        // Widening the size and raising _size_changed makes the next get_texture build a new
        // texture and clear the flag.
        texture._width = 8;
        texture._size_changed = true;
        const unsigned second = texture.get_texture();
        EXPECT_FALSE(texture._size_changed);
        // GL may reuse the name, so only a different name that still exists fails.
        EXPECT_FALSE(glIsTexture(first) && first != second);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, second, 0);
        // A complete framebuffer at 8x4 shows that the new texture really has the new width.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 8, 4);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Column 7 exists only in the new, wider texture.
        EXPECT_EQ(ae::test::read_pixels(7, 0, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    });
}

}  // namespace

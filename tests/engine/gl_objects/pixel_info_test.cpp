/*
 * Tests PixelInfo, a pooled CPU-side frame buffer. It covers the lazily allocated, zero-filled
 * buffer sized from the pixel format, the pool key, copying, and release(true) with and without a
 * render context. The standalone tests construct PixelInfo directly; the last one goes through the
 * context's pixel pool to show that state and buffer survive a round trip.
 */
#include "engine/gl_objects/pixel_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/gl_test_support.h"

namespace {

using ae::PixelInfo;
using ae::test::RenderContextTest;

PixelInfo::Attributes with(int rotation, int format, int texture_type) {
    PixelInfo::Attributes attributes;
    attributes.rotation_mode = rotation;
    attributes.pixel_format = format;
    attributes.texture_type = texture_type;
    return attributes;
}

// For 720x1280 = 921600 pixels, the lengths are 4, 3, 1.5 and 1 bytes per pixel: 3686400, 2764800,
// 1382400 and 921600. Unlisted formats such as 42 and -1 get 1 byte per pixel.
TEST(PixelInfoTest, BufferLengthFollowsTheFormatAndIsZeroFilled) {
    struct Case {
        int format;
        int length;
    };
    const Case cases[] = {{0, 3686400}, {1, 3686400}, {2, 2764800}, {8, 2764800}, {3, 1382400},
                          {6, 1382400}, {7, 921600},  {42, 921600}, {-1, 921600}};
    for (const Case& c : cases) {
        PixelInfo::Attributes attributes = with(0, c.format, 0);
        PixelInfo info(720, 1280, &attributes);
        // Length stays 0 until the first get_frame_pixel allocates the buffer.
        EXPECT_EQ(info.get_frame_pixel_len(), 0);
        unsigned char* pixels = info.get_frame_pixel();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(info.get_frame_pixel_len(), c.length) << "format " << c.format;
        EXPECT_TRUE(std::all_of(pixels, pixels + c.length, [](unsigned char b) { return b == 0; }));
        // A second allocation keeps the existing buffer rather than replacing it.
        info.alloc_pixel_buffer();
        EXPECT_EQ(info.get_frame_pixel(), pixels) << "an existing buffer is kept";
    }
}

TEST(PixelInfoTest, OddSizedYuvBufferHalvesTheIntegerProduct) {
    PixelInfo::Attributes attributes = with(0, 4, 0);
    PixelInfo info(3, 3, &attributes);
    info.alloc_pixel_buffer();
    EXPECT_EQ(info.get_frame_pixel_len(), 12);
}

TEST(PixelInfoTest, PoolKeyIgnoresTheRotation) {
    // Rotation is left out of the key. Attributes that differ only in rotation (3 and 5) give the
    // same key, with format and texture type as its values.
    EXPECT_EQ(ae::Cacheable::pool_key(720, 1280, PixelInfo::_s_default_pixel_attributes), (ae::PoolKey{720, 1280, {2, 0}}));
    EXPECT_EQ(ae::Cacheable::pool_key(720, 1280, with(3, 0, 1)), ae::Cacheable::pool_key(720, 1280, with(5, 0, 1)));
    EXPECT_EQ(ae::Cacheable::pool_key(720, 1280, with(3, 0, 1)), (ae::PoolKey{720, 1280, {0, 1}}));
}

// A copy keeps size, name, tag, time stamp and attributes, but starts with no buffer and a fresh
// count of 1.
TEST(PixelInfoTest, CopyKeepsEverythingButTheBuffer) {
    PixelInfo::Attributes attributes = with(5, 1, 1);
    PixelInfo original(64, 32, &attributes);
    original.set_name("beauty");
    original.set_tag(9);
    original.set_frame_time_stamp(123456789012LL);
    original.alloc_pixel_buffer();

    PixelInfo copy(original);
    EXPECT_EQ(copy._width, 64);
    EXPECT_EQ(copy._height, 32);
    EXPECT_EQ(copy.get_name(), "beauty");
    EXPECT_EQ(copy.get_tag(), 9);
    EXPECT_EQ(copy.get_frame_time_stamp(), 123456789012LL);
    EXPECT_EQ(copy.get_rotation_mode(), 5);
    EXPECT_EQ(copy.get_pixel_format(), 1);
    EXPECT_EQ(copy.get_texture_type(), 1);
    EXPECT_EQ(copy.get_frame_pixel_len(), 0);
    EXPECT_EQ(copy.get_reference_count(), 1);
}

TEST(PixelInfoTest, WithoutARenderContextReleaseDeletesInsteadOfPooling) {
    // No render context exists in this process: the object cannot be filed and must not leak.
    auto* info = new PixelInfo(8, 8, nullptr);
    info->release(true);
    // Confirms that no context instance exists, which is the situation the release above was
    // tested in.
    EXPECT_EQ(ae::Context::peek_instance(), nullptr);
}

// Name and buffer set before release(true) are still there when the same object is fetched again.
TEST_F(RenderContextTest, PixelInfoKeepsItsStateInThePool) {
    PixelInfo::Attributes attributes = with(0, 0, 1);
    PixelInfo* info = context->get_pixel_pool()->fetch_object(16, 16, &attributes);
    info->set_name("reader");
    unsigned char* buffer = info->get_frame_pixel();
    info->release(true);
    PixelInfo* again = context->get_pixel_pool()->fetch_object(16, 16, &attributes);
    EXPECT_EQ(again, info);
    EXPECT_EQ(again->get_name(), "reader");
    EXPECT_EQ(again->get_frame_pixel(), buffer);
    again->release(true);
}

}  // namespace

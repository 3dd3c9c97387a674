/*
 * Tests the texture cache filters. TexCacheFilter copies each incoming frame into the next slot of
 * a fixed ring of textures that are looked up by index or timestamp, and it can reallocate slots
 * to a new size one slot at a time. OESCacheFilter decides from its texture matrix and the input
 * rotation whether width and height swap, and it can sample an external texture. YUVCacheFilter
 * turns a luma plane and an interleaved chroma plane into RGB. The prototype macros make the EGL
 * and GLES headers declare their extension functions.
 */
#define EGL_EGLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/context/context.h"
#include "engine/filter_framework/oes_cache_filter.h"
#include "engine/filter_framework/yuv_cache_filter.h"
#include "engine/gl_objects/texture_object.h"
#include "frame_fixture.h"
#include "filter_fixture.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::OESCacheFilter;
using ae::TexCacheFilter;
using ae::TextureObject;
using ae::YUVCacheFilter;
using ae::test::make_texture;
using ae::test::position_image;
using ae::test::read_texture;
using ae::test::RenderContextTest;

class TexCacheFilterTest : public RenderContextTest {};

// One frame: the input goes into slot 0 and update copies it into the ring with timestamp `pts`.
void feed(TexCacheFilter* cache, TextureObject* input, long long pts) {
    cache->set_input_texture_object(input, ae::ROTATION_NONE, 0);
    cache->update(pts);
}

// Five frames into four slots: frame 50 wraps round and overwrites slot 0, leaving 50,20,30,40.
TEST_F(TexCacheFilterTest, RingKeepsRecentFramesAndFindsThemByTimeStamp) {
    on_gl([] {
        TexCacheFilter* cache = TexCacheFilter::create(4);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->get_valid_cache_size(0), 4);
        TextureObject* input = make_texture(8, 8, position_image(8, 8));
        for (long long pts : {10, 20, 30, 40, 50}) feed(cache, input, pts);

        const long long expected[] = {50, 20, 30, 40};
        for (int slot = 0; slot < 4; ++slot) {
            ASSERT_NE(cache->get_texture_at_index(slot), nullptr);
            EXPECT_EQ(cache->get_texture_at_index(slot)->get_timestamp(), expected[slot]) << slot;
        }
        // Index -1 wraps to the last slot.
        EXPECT_EQ(cache->get_texture_at_index(-1), cache->get_texture_at_index(3));
        // Lookup by pts returns the slot whose frame is the first at or after the asked time: 25
        // finds 30 in slot 2, 50 finds slot 0, and 51 finds nothing.
        EXPECT_EQ(cache->get_texture_by_pts(25), cache->get_texture_at_index(2));
        EXPECT_EQ(cache->get_texture_by_pts(50), cache->get_texture_at_index(0));
        EXPECT_EQ(cache->get_texture_by_pts(51), nullptr);
        // Frames at or after 35 are 40 and 50, so two are valid.
        EXPECT_EQ(cache->get_valid_cache_size(35), 2);
        EXPECT_EQ(read_texture(cache->get_texture_at_index(0)), position_image(8, 8));

        // Slot textures are reused lap after lap: no new texture per frame.
        TextureObject* slot1 = cache->get_texture_at_index(1);
        feed(cache, input, 60);
        EXPECT_EQ(cache->get_texture_at_index(1), slot1);

        // Resizing to the same count still empties every slot.
        cache->resize_cache_count(4);
        EXPECT_EQ(cache->get_texture_at_index(0), nullptr);
        feed(cache, input, 70);
        // The cache index is the slot just written, here 0 for frame 70, the only frame left and
        // thus what a lookup at 0 returns.
        EXPECT_EQ(cache->get_cache_index(), 0);
        EXPECT_EQ(cache->get_texture_by_pts(0)->get_timestamp(), 70);
        cache->release();
        input->release(true);
    });
}

// A pending size change is applied lazily: slot 0 takes the 16x12 size when frame 3 lands in it,
// slot 1 only with frame 4, and frame 5 reuses the resized slot 0, so the size is logged exactly
// twice.
TEST_F(TexCacheFilterTest, ResizeRequestReallocatesEachSlotWhenTheRingReachesIt) {
    ae::test::enable_all_log_levels();
    ae::test::LogCapture log;
    on_gl([] {
        TexCacheFilter* cache = TexCacheFilter::create(2);
        TextureObject* small = make_texture(8, 8, position_image(8, 8));
        TextureObject* large = make_texture(16, 12, position_image(16, 12));
        feed(cache, small, 1);
        feed(cache, small, 2);
        cache->set_need_change_tex_size();
        feed(cache, large, 3);
        EXPECT_EQ(cache->get_texture_at_index(0)->_width, 16);
        EXPECT_EQ(cache->get_texture_at_index(1)->_width, 8);
        feed(cache, large, 4);
        EXPECT_EQ(cache->get_texture_at_index(1)->_width, 16);
        feed(cache, large, 5);
        cache->release();
        small->release(true);
        large->release(true);
    });
    EXPECT_EQ(log.matching("texture cache, the render width is : 16, the render height is : 12").size(), 2u);
}

// Read as a column-major GL matrix, `quarter` maps (s,t) to (1-t,s), a quarter turn, so an
// unrotated input needs width and height swapped; a quarter-turned input turns back and no swap is
// needed.
TEST_F(TexCacheFilterTest, QuarterTurnMatrixAndQuarterTurnedInputCancel) {
    on_gl([] {
        OESCacheFilter* cache = OESCacheFilter::create(1, OESCacheFilter::TYPE_2D);
        ASSERT_NE(cache, nullptr);
        const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
        cache->set_tex_matrix(quarter);
        TextureObject* input = make_texture(8, 4, position_image(8, 4));
        cache->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        EXPECT_TRUE(cache->need_swap_width_height());
        cache->set_input_texture_object(input, ae::ROTATION_QUARTER, 0);
        EXPECT_FALSE(cache->need_swap_width_height());
        // Drops the held input before the filter is released.
        cache->un_prepare();
        cache->release();
        input->release(true);
    });
}

// A camera-like frame: an external texture made from a 2D texture through an EGLImage.
TEST_F(TexCacheFilterTest, ExternalTextureIsSampledThroughTheOesCache) {
    on_gl([] {
        const std::vector<uint8_t> image = position_image(16, 8);
        TextureObject* source = make_texture(16, 8, image);
        // Wraps the 2D texture into an external texture; `camera` stands for a camera frame.
        ae::test::ExternalTexture external(source);
        TextureObject* camera = external.texture();
        ASSERT_NE(camera, nullptr);
        // TYPE_OES samples through the external target, and the cached copy must match the
        // original pixels.
        OESCacheFilter* cache = OESCacheFilter::create(2, OESCacheFilter::TYPE_OES);
        ASSERT_NE(cache, nullptr);
        feed(cache, camera, 9);
        EXPECT_EQ(read_texture(cache->get_texture_by_pts(9)), image);

        cache->release();
        source->release(true);
    });
}

// A 4x4 luma plane with a 2x2 chroma plane, U and V interleaved as luminance-alpha; each sample
// uses the same colour everywhere, so the first output pixel is enough.
TEST_F(TexCacheFilterTest, YuvPlanesBecomeTheExpectedRgb) {
    struct Sample {
        uint8_t y, u, v;
    };
    const Sample samples[] = {{128, 128, 128}, {200, 90, 160}, {60, 170, 100}, {235, 128, 200}};
    for (const Sample& s : samples) {
        // Each sample gets its own filter and planes inside its own GL block.
        on_gl([&] {
            const std::vector<uint8_t> luma(4 * 4, s.y);
            std::vector<uint8_t> chroma;
            for (int i = 0; i < 2 * 2; ++i) chroma.insert(chroma.end(), {s.u, s.v});
            TextureObject* y_plane = ae::test::make_plane(4, 4, GL_LUMINANCE, luma);
            TextureObject* uv_plane = ae::test::make_plane(2, 2, GL_LUMINANCE_ALPHA, chroma);
            YUVCacheFilter* yuv = YUVCacheFilter::create(1);
            ASSERT_NE(yuv, nullptr);
            yuv->set_input_texture_object(y_plane, ae::ROTATION_NONE, 0);
            yuv->set_input_texture_object(uv_plane, ae::ROTATION_NONE, 1);
            yuv->update(0);
            const std::vector<uint8_t> rgb = read_texture(yuv->get_texture_at_index(0));

            // Reference conversion with chroma centred on 0.5, clamped to 0..255 and compared
            // within 3 levels; for Y=U=V=128, u and v are about 0.002, so all three channels come
            // out near 128.
            const double y = s.y / 255.0, u = s.u / 255.0 - 0.5, v = s.v / 255.0 - 0.5;
            auto channel = [](double value) { return std::fmin(255.0, std::fmax(0.0, value * 255.0)); };
            const double expected[3] = {channel(y + 1.4 * v), channel(y - 0.343 * u - 0.711 * v), channel(y + 1.765 * u)};
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[static_cast<size_t>(c)], expected[c], 3.0) << "channel " << c;
            EXPECT_EQ(rgb[3], 255);
            yuv->release();
            y_plane->release(true);
            uv_plane->release(true);
        });
    }
}

}  // namespace

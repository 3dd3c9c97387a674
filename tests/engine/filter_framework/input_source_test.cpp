/*
 * Drives the texture, absolute-sync and camera input sources on the render thread and checks what
 * reaches capture targets: which target kinds get a frame, with which time stamp, and when sync
 * requests, cache entries and input switches take effect. Fed wraps an 8x8 position-image texture
 * in a source for the test's lifetime. The absolute-sync cases time proceed() with a steady clock
 * to bound how long it waits.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>

#include "engine/filter_framework/source_absolute_sync.h"
#include "engine/filter_framework/source_camera.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "frame_fixture.h"
#include "filter_fixture.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::SourceAbsoluteSync;
using ae::SourceCamera;
using ae::SourceTexture;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using ae::test::position_image;
using ae::test::RenderContextTest;

class InputSourceTest : public RenderContextTest {};

// A texture source wrapping a real 2D texture, as the platform hands it over each frame.
struct Fed {
    explicit Fed(SourceTexture* s) : source(s) {
        texture = make_texture(8, 8, position_image(8, 8));
        // The source gets the raw GL id of the texture, not the TextureObject, so Fed keeps the
        // object to release it later.
        source->set_texture_id(texture->get_texture(), 8, 8, GL_TEXTURE_2D);
    }
    ~Fed() {
        source->release();
        texture->release(true);
    }
    SourceTexture* source;
    TextureObject* texture;
};

TEST_F(InputSourceTest, TextureSourceFeedsLiveAndSynchronisedTargetsOnly) {
    on_gl([] {
        Fed fed(new SourceTexture(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 0));
        // Even with a last constructor argument of 0 the cache filter reports a count of 4.
        EXPECT_EQ(fed.source->get_cache_filter()->get_cache_count(), 4);
        auto* live = new CaptureTarget();
        auto* synced = new CaptureTarget();
        auto* ignored = new CaptureTarget();
        fed.source->add_target(live, SourceTexture::kLiveTarget);
        fed.source->add_target(synced, SourceTexture::kSyncTarget);
        // Index 2 is neither the live nor the sync kind, so this target must never be updated.
        fed.source->add_target(ignored, 2);
        fed.source->proceed(true, 40);
        EXPECT_EQ(live->updates, 1);
        EXPECT_EQ(live->pts, 40);
        EXPECT_EQ(live->pixels, position_image(8, 8));
        EXPECT_EQ(synced->updates, 1);
        // The sync target is updated too, but its stamp stays -1 rather than the frame's 40.
        EXPECT_EQ(synced->pts, -1);
        EXPECT_EQ(ignored->updates, 0);

        fed.source->set_is_render(false);
        // With rendering turned off only the live target takes the new frame; the sync target
        // stays at one update.
        fed.source->proceed(true, 41);
        EXPECT_EQ(live->updates, 2);
        EXPECT_EQ(synced->updates, 1);
        for (auto* target : {live, synced, ignored}) target->release();
    });
}

TEST_F(InputSourceTest, SyncRequestsTakeEffectAtTheNextFrame) {
    on_gl([] {
        Fed fed(new SourceTexture(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 2));
        auto* synced = new CaptureTarget(false);
        fed.source->add_target(synced, SourceTexture::kSyncTarget);
        fed.source->active_sync_frame(0);
        // Asking twice changes nothing before a frame: the check below still sees sync off.
        fed.source->active_sync_frame(0);
        fed.source->set_pts_param(7);  // sync is not on before the frame: ignored
        EXPECT_FALSE(fed.source->is_sync_enabled());
        fed.source->proceed(true, 1);
        EXPECT_TRUE(fed.source->is_sync_enabled());
        fed.source->set_pts_param(8);
        fed.source->proceed(true, 2);
        // Once sync is on, the pts set for the algorithm, not the frame's 2, is what the sync
        // target sees.
        EXPECT_EQ(synced->pts, 8);

        // The state at a frame is the last request's: here, off.
        fed.source->active_sync_frame(0);
        fed.source->deactive_sync_frame();
        fed.source->proceed(true, 3);
        EXPECT_FALSE(fed.source->is_sync_enabled());
        // The same pair starting from the off state also ends off, so only the latest request
        // counts, whatever came before.
        fed.source->active_sync_frame(0);
        fed.source->deactive_sync_frame();
        fed.source->proceed(true, 4);
        EXPECT_FALSE(fed.source->is_sync_enabled());
        synced->release();
    });
}

TEST_F(InputSourceTest, CachingStampsFramesAndRotationEmptiesTheCache) {
    on_gl([] {
        Fed fed(new SourceTexture(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 0));
        fed.source->cache_current_tex_with_pts(15);
        // Caching with a time stamp also makes it the source's sync pts and stores a copy of the
        // current input.
        EXPECT_EQ(fed.source->get_sync_pts(), 15);
        ASSERT_NE(fed.source->get_cache_filter()->get_texture_by_pts(15), nullptr);
        EXPECT_EQ(ae::test::read_texture(fed.source->get_cache_filter()->get_texture_by_pts(15)), position_image(8, 8));
        // After a rotation change the cache lookup for pts 0 finds nothing.
        fed.source->set_texture_rotation(ae::ROTATION_QUARTER);
        EXPECT_EQ(fed.source->get_cache_filter()->get_texture_by_pts(0), nullptr);
    });
}

TEST_F(InputSourceTest, AbsoluteSyncWithoutLagDoesNotWait) {
    on_gl([] {
        Fed fed(new SourceAbsoluteSync(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 1));
        auto* live = new CaptureTarget(false);
        auto* synced = new CaptureTarget();
        fed.source->add_target(live, SourceTexture::kLiveTarget);
        fed.source->add_target(synced, SourceTexture::kSyncTarget);
        // The algorithm's pts equals the frame's, so the frame can go out at once; the time bound
        // checks that proceed does not wait.
        fed.source->set_pts_param(500);
        const auto start = std::chrono::steady_clock::now();
        fed.source->proceed(true, 500);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(synced->updates, 1);
        EXPECT_EQ(synced->pixels, position_image(8, 8));
        live->release();
        synced->release();
    });
}

// Time stamps in microseconds lie far in the future of the millisecond clock; the wait must still
// end about a second after it starts.
TEST_F(InputSourceTest, AbsoluteSyncGivesUpOnALaggingAlgorithmWithinItsBound) {
    // All levels are switched on so the give-up message is captured whatever level it is logged
    // at.
    ae::test::enable_all_log_levels();
    ae::test::LogCapture log;
    on_gl([] {
        Fed fed(new SourceAbsoluteSync(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 1));
        auto* live = new CaptureTarget(false);
        fed.source->add_target(live, SourceTexture::kLiveTarget);
        const long long pts = SourceAbsoluteSync::get_system_time_in_ms() * 1000;
        // The algorithm lags the frame by 5, so no matching frame turns up and the source must
        // give up.
        fed.source->set_pts_param(pts - 5);
        const auto start = std::chrono::steady_clock::now();
        fed.source->proceed(true, pts);
        const auto waited = std::chrono::steady_clock::now() - start;
        // At least one second of waiting and well under three shows a bounded wait despite the
        // microsecond stamps.
        EXPECT_GE(waited, std::chrono::milliseconds(1000));
        EXPECT_LT(waited, std::chrono::milliseconds(3000));
        EXPECT_EQ(live->updates, 1);
        live->release();
    });
    EXPECT_TRUE(log.contains("No frame with timestamp["));
}

TEST_F(InputSourceTest, CameraSourceMakesHalfSizeChromaAndConvertsYuv) {
    on_gl([] {
        SourceCamera* camera = SourceCamera::create();
        ASSERT_NE(camera->get_yuv_filter(), nullptr);
        // Zero ids with odd sizes 641x481 still set up the UV texture at half size, rounded down:
        // 320x240.
        camera->set_yuv_texture(0, 0, 641, 481, ae::ROTATION_NONE);
        EXPECT_TRUE(camera->is_yuv());
        EXPECT_EQ(camera->get_uv_texture()->_width, 320);
        EXPECT_EQ(camera->get_uv_texture()->_height, 240);

        // Grey planes (Y 128, U = V = 128) come out grey through the converter.
        TextureObject* y_plane = ae::test::make_plane(4, 4, GL_LUMINANCE, std::vector<uint8_t>(16, 128));
        // A 2x2 two-channel plane of 8 bytes serves the 4x4 Y plane, the half-size chroma layout
        // checked above.
        TextureObject* uv_plane = ae::test::make_plane(2, 2, GL_LUMINANCE_ALPHA, std::vector<uint8_t>(8, 128));
        camera->set_yuv_texture(y_plane->get_texture(), uv_plane->get_texture(), 4, 4, ae::ROTATION_NONE);
        auto* sink = new CaptureTarget();
        camera->add_target(sink);
        camera->proceed(true, 11);
        ASSERT_EQ(sink->updates, 1);
        EXPECT_EQ(sink->width, 4);
        // Only the first pixel's red, green and blue are checked, each within 3 of grey 128.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(sink->pixels[static_cast<size_t>(c)], 128, 3);

        TextureObject* rgba = make_texture(4, 4, position_image(4, 4));
        // Switching to an RGBA texture leaves YUV mode, and the frame then passes through
        // unchanged.
        camera->set_rgba_texture(rgba->get_texture(), 4, 4, ae::ROTATION_NONE);
        EXPECT_FALSE(camera->is_yuv());
        camera->proceed(true, 12);
        EXPECT_EQ(sink->updates, 2);
        EXPECT_EQ(sink->pts, 12);
        EXPECT_EQ(sink->pixels, position_image(4, 4));
        sink->release();
        camera->release();
        rgba->release(true);
        y_plane->release(true);
        uv_plane->release(true);
    });
}

}  // namespace

/*
 * Tests the display targets that draw an input texture into an output, scaled by a fill mode.
 * fill_mode_scale is checked as pure arithmetic; TargetTexture is then drawn for real into an
 * output texture to check fit, fill and keep scaling, quarter-turn size swaps, size-change logging
 * and watermark state. TargetSurface draws into a host window, and the presented frame is compared
 * with what its snapshot callback receives. GL work runs inside on_gl on the RenderContextTest
 * fixture.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/context/context.h"
#include "engine/filter_framework/fill_mode.h"
#include "engine/filter_framework/target_surface.h"
#include "engine/filter_framework/target_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "host/native_window.h"
#include "filter_fixture.h"
#include "frame_fixture.h"
#include "support/engine_state.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::FillMode;
using ae::RotationMode;
using ae::TargetSurface;
using ae::TargetTexture;
using ae::TextureObject;
using ae::test::make_texture;
using ae::test::read_texture;
using ae::test::RenderContextTest;

// Opaque RGBA buffer of width*height pixels, all the same colour.
std::vector<uint8_t> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

struct FillCase {
    int texture_width, texture_height, view_width, view_height;
    FillMode mode;
    float x, y;
};

// Worked case: 1280x720 fitted into 1080x1920 keeps full width, and its height is 1080*720/1280 =
// 607.5 rows, 607.5/1920 = 0.31640625; fill instead keeps full height, giving x =
// (1920*1280/720)/1080 = 3.1604938. Equal aspects give 1,1, as do the unknown mode 3 and a
// zero-sized view.
TEST(FillModeScale, FitsFillsOrStretchesByAspect) {
    const FillCase cases[] = {
        {720, 1280, 1080, 1920, ae::FILL_MODE_FIT, 1.0f, 1.0f},
        {720, 1280, 1080, 1920, ae::FILL_MODE_FILL, 1.0f, 1.0f},
        {1280, 720, 1080, 1920, ae::FILL_MODE_FIT, 1.0f, 0.31640625f},
        {1280, 720, 1080, 1920, ae::FILL_MODE_FILL, 3.1604938f, 1.0f},
        {720, 1280, 1920, 1080, ae::FILL_MODE_FIT, 0.31640625f, 1.0f},
        {720, 1280, 1920, 1080, ae::FILL_MODE_FILL, 1.0f, 3.1604938f},
        {1280, 720, 1080, 1920, static_cast<FillMode>(3), 1.0f, 1.0f},
        {1280, 720, 0, 0, ae::FILL_MODE_FIT, 1.0f, 1.0f},
    };
    for (const FillCase& c : cases) {
        const ae::FillScale scale = ae::fill_mode_scale(c.mode, c.texture_width, c.texture_height, c.view_width,
                                                        c.view_height);
        EXPECT_NEAR(scale.x, c.x, 1e-5) << c.texture_width << "x" << c.texture_height << " mode " << c.mode;
        EXPECT_NEAR(scale.y, c.y, 1e-5) << c.texture_width << "x" << c.texture_height << " mode " << c.mode;
    }
}

class TargetViewTest : public RenderContextTest {};

// Rows of column `x` (bottom row first) whose pixel is exactly the given colour.
int rows_of_colour(const std::vector<uint8_t>& pixels, int width, int height, int x, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a) {
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        if (p[0] == r && p[1] == g && p[2] == b && p[3] == a) ++rows;
    }
    return rows;
}

// Fitting 1280x720 into 1080x1920 gives the 0.3164 band computed in FillModeScale.
TEST_F(TargetViewTest, FitShowsCentredBandAndFillCoversTheView) {
    on_gl([] {
        TextureObject* input = make_texture(1280, 720, solid(1280, 720, 250, 20, 10));
        TextureObject* output = make_texture(1080, 1920, solid(1080, 1920, 1, 2, 3));
        auto* target = new TargetTexture(ae::FILL_MODE_FIT, output);
        target->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        target->update(1);
        EXPECT_NEAR(target->get_pos_scale().x, 1.0f, 1e-6);
        EXPECT_NEAR(target->get_pos_scale().y, 0.31640625f, 1e-6);
        std::vector<uint8_t> fit = read_texture(output);
        const int band = rows_of_colour(fit, 1080, 1920, 540, 250, 20, 10, 255);
        // 0.31640625*1920 = 607.5 rows, so rasterisation may give 607 or 608.
        EXPECT_NEAR(band, 607, 1);
        // Every row outside the band is transparent black, not the output's initial 1,2,3 colour,
        // so the draw clears the output before drawing.
        EXPECT_EQ(rows_of_colour(fit, 1080, 1920, 540, 0, 0, 0, 0), 1920 - band);
        // The band is centred: the first and last rows show the clear colour, the middle one the texture.
        EXPECT_EQ(fit[(0 * 1080 + 540) * 4 + 3], 0);
        EXPECT_EQ(fit[(static_cast<size_t>(1919) * 1080 + 540) * 4 + 3], 0);
        EXPECT_EQ(fit[(static_cast<size_t>(960) * 1080 + 540) * 4 + 0], 250);

        // The input is set again before each update, as every frame in these tests does.
        target->set_fill_mode(ae::FILL_MODE_FILL);
        target->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        target->update(2);
        EXPECT_NEAR(target->get_pos_scale().x, 3.1604938f, 1e-4);
        std::vector<uint8_t> fill = read_texture(output);
        // With x scaled by 3.16 the texture overflows the view sideways, so both edge columns are
        // fully covered.
        EXPECT_EQ(rows_of_colour(fill, 1080, 1920, 0, 250, 20, 10, 255), 1920);
        EXPECT_EQ(rows_of_colour(fill, 1080, 1920, 1079, 250, 20, 10, 255), 1920);

        // Mode 0 never recomputes: it keeps the last scale even when the input changes shape.
        target->set_fill_mode(ae::FILL_MODE_KEEP);
        // A quarter turn makes the input read as 720x1280, which fit or fill would scale
        // differently.
        target->set_input_texture_object(input, ae::ROTATION_QUARTER, 0);
        target->update(3);
        EXPECT_NEAR(target->get_pos_scale().x, 3.1604938f, 1e-4);
        target->release();
        input->release(true);
        output->release(true);
    });
}

// 128x72 turned a quarter counts as 72x128, the same 9:16 aspect as the 108x192 output, so fit
// leaves the scale at 1,1.
TEST_F(TargetViewTest, QuarterTurnedInputOrOutputCountsWithSwappedSize) {
    on_gl([] {
        TextureObject* input = make_texture(128, 72, solid(128, 72, 9, 9, 9));
        TextureObject* output = make_texture(108, 192, solid(108, 192, 0, 0, 0));
        auto* target = new TargetTexture(ae::FILL_MODE_FIT, output);
        target->set_input_texture_object(input, ae::ROTATION_QUARTER, 0);
        target->update(1);
        EXPECT_NEAR(target->get_pos_scale().x, 1.0f, 1e-2);
        EXPECT_NEAR(target->get_pos_scale().y, 1.0f, 1e-2);
        // Turning the output a quarter as well cancels the swap: the fit must be recomputed.
        target->set_output_rotation(ae::ROTATION_QUARTER);
        // Changing the output rotation marks the display dirty, so the next update recomputes the
        // scale.
        EXPECT_TRUE(target->is_display_dirty());
        target->set_input_texture_object(input, ae::ROTATION_QUARTER, 0);
        target->update(2);
        // Now 128x72 is fitted into a 108x192 view, the same 0.3164 height as in the first view
        // test.
        EXPECT_NEAR(target->get_pos_scale().y, 0.3164f, 1e-2);
        target->release();
        input->release(true);
        output->release(true);
    });
}

TEST_F(TargetViewTest, SizeChangeLogsOnceAndWatermarkWithoutDescriptionKeepsTheLastOne) {
    // Enabling every level lets LogCapture see the size-change message checked at the end.
    ae::test::enable_all_log_levels();
    ae::test::LogCapture log;
    on_gl([] {
        TextureObject* output = make_texture(8, 8, solid(8, 8, 0, 0, 0));
        auto* target = new TargetTexture(ae::FILL_MODE_FIT, output);
        // Reporting the same size twice must log only once.
        target->on_size_changed(20, 30);
        target->on_size_changed(20, 30);
        ae::WatermarkTexInfo info;
        info.texture_id = 42;
        info.rect[2] = 0.5f;
        target->set_watermark_tex(true, &info);
        // Turning the watermark on without a description keeps the previous texture id and rect.
        target->set_watermark_tex(true, nullptr);
        EXPECT_TRUE(target->is_watermark_used());
        EXPECT_EQ(target->get_watermark_texture_id(), 42);
        EXPECT_FLOAT_EQ(target->get_watermark_rect()[2], 0.5f);
        target->release();
        output->release(true);
    });
    EXPECT_EQ(log.matching("output size was set to [20x30]").size(), 1u);
}

// The pixel buffer is the same pointer on successive calls, so its bytes are copied at once
// (width*height*4 RGBA) to keep each snapshot.
struct SnapshotRecorder : ae::OnSnapShotFinishCallback {
    void on_snap_shot_finished(unsigned char* pixels, int width, int height, long long pts) override {
        ++calls;
        last_pixels = pixels;
        last_width = width;
        last_height = height;
        last_pts = pts;
        if (pixels) bytes.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    }
    int calls = 0;
    unsigned char* last_pixels = nullptr;
    int last_width = -1;
    int last_height = -1;
    long long last_pts = 0;
    std::vector<uint8_t> bytes;
};

// Two frames are drawn, and each is preceded by a read_pixel request, so the callback fires once
// per frame.
TEST_F(TargetViewTest, SurfacePresentsTheFrameAndSnapshotMatchesIt) {
    ANativeWindow* window = ae::host::create_window(48, 32);
    SnapshotRecorder recorder;
    on_gl([&] {
        std::vector<uint8_t> image = ae::test::position_image(48, 32);
        TextureObject* input = make_texture(48, 32, image);
        auto* surface = new TargetSurface(ae::FILL_MODE_FIT, window);
        ASSERT_NE(surface->get_egl_surface(), nullptr);
        // Giving the surface its size here makes the snapshot 48x32; without it the snapshot
        // reports 0x0, as the next test shows.
        surface->on_size_changed(48, 32);
        surface->read_pixel(&recorder);
        surface->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        surface->update(77);
        unsigned char* first_buffer = recorder.last_pixels;
        surface->read_pixel(&recorder);
        surface->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        surface->update(78);
        // The second snapshot reuses the first one's buffer.
        EXPECT_EQ(recorder.last_pixels, first_buffer);
        surface->release();
        input->release(true);
    });
    ae::host::PresentedFrame frame = ae::host::last_presented_frame(window);
    EXPECT_EQ(frame.present_count, 2);
    ASSERT_EQ(recorder.calls, 2);
    EXPECT_EQ(recorder.last_width, 48);
    EXPECT_EQ(recorder.last_height, 32);
    EXPECT_EQ(recorder.last_pts, 78);
    // What the snapshot saw is byte for byte what the window last presented.
    EXPECT_EQ(recorder.bytes, frame.rgba);
    // The view shows the texture's first row at the top: the presented bottom row is the last one.
    std::vector<uint8_t> image = ae::test::position_image(48, 32);
    EXPECT_EQ(frame.rgba[4 * 5 + 0], image[(31 * 48 + 5) * 4 + 0]);
    EXPECT_EQ(frame.rgba[4 * 5 + 1], image[(31 * 48 + 5) * 4 + 1]);
    ANativeWindow_release(window);
}

// A surface with no size and no input still answers a pending snapshot request, with a 0x0 image.
TEST_F(TargetViewTest, SnapshotWithoutSizeStillCallsBack) {
    ANativeWindow* window = ae::host::create_window(16, 16);
    SnapshotRecorder recorder;
    on_gl([&] {
        auto* surface = new TargetSurface(ae::FILL_MODE_FIT, window);
        surface->read_pixel(&recorder);
        surface->update(5);
        surface->release();
    });
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.last_width, 0);
    EXPECT_EQ(recorder.last_height, 0);
    ANativeWindow_release(window);
}

}  // namespace

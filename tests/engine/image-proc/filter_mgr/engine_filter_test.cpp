/*
 * Tests the EngineFilter stage, which the filter manager creates by its class name. The fixture
 * installs its own application frame steps, which count face updates and updates and run a
 * per-test step lambda. It feeds the stage a blue 720x1280 camera texture each frame and reads the
 * result through a CaptureTarget. Disabled, the stage passes the camera texture through. Enabled,
 * it sizes its framebuffer from the camera or from framebuffer_size, runs both steps once per
 * frame and outputs what the step drew. The last test places the stage between two Tex2DFilter
 * stages and draws through the gfx device.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "engine/base/math/ar_vec2.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/engine_filter.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/filter_framework/filter_fixture.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/back_buffer_fixture.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::EngineFilter;
using ae::test::CaptureTarget;
using ae::test::PipelineTest;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// The real stage, made by class name, fed a blue 720x1280 camera frame and read by a sink; the
// application's frame steps are the test's own.
class EngineFilterTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        ae::test::enable_log_levels({LEVEL_DEBUG});
        // The previous steps are kept so that TearDown can restore them. The second step also runs
        // `step`, which a test may replace to draw into the engine framebuffer.
        previous = ae::install_engine_frame_steps({[this] { ++face_updates; }, [this] { ++updates; step(); }});
        id = manager->create_filter("EngineFilter", "globalEngineFilter", true);
        // dynamic_cast gives null if the filter under that id is not an EngineFilter, and the
        // assertion then stops the setup.
        stage = dynamic_cast<EngineFilter*>(manager->get_filter_by_id(id));
        ASSERT_NE(stage, nullptr);
        on_gl([&] {
            camera = ae::test::make_texture(kWidth, kHeight, ae::test::solid(kWidth * kHeight, 0, 0, 255, 255));
            stage->add_target(&sink);
        });
    }
    void TearDown() override {
        ae::install_engine_frame_steps(previous);
        on_gl([&] {
            stage->remove_all_targets();
            camera->release();
        });
        PipelineTest::TearDown();
    }
    void frame() {
        on_gl([&] {
            stage->set_input_texture_object(camera, ae::ROTATION_NONE, 0);
            stage->update(++pts);
        });
    }
    size_t size_lines(const ae::test::LogCapture& log) { return log.matching("setting engine_size to").size(); }

    ae::EngineFrameSteps previous;
    std::function<void()> step = [] {};
    int face_updates = 0;
    int updates = 0;
    std::string id;
    EngineFilter* stage = nullptr;
    ae::TextureObject* camera = nullptr;
    CaptureTarget sink{false};
    // It is incremented before each update, so every frame gets a new, increasing timestamp.
    long long pts = 0;
};

TEST_F(EngineFilterTest, OffItPassesTheCameraOnAndRunsNoApplicationStep) {
    frame();
    // The sink receives the camera texture object itself, and no engine framebuffer or camera
    // texture id is published, so both stay at -1.
    EXPECT_EQ(sink.texture, camera);
    EXPECT_EQ(updates + face_updates, 0);
    EXPECT_EQ(ae::get_engine_framebuffer_id(), -1);
    EXPECT_EQ(ae::get_engine_camera_texture_id(), -1);
}

TEST_F(EngineFilterTest, SizesFromTheCameraUntilAFramebufferSizeIsSet) {
    ASSERT_TRUE(manager->update_property_int(id, "is_enable", 1));
    ae::test::LogCapture log;
    frame();
    frame();
    // Two frames at the same camera size log the size change only once.
    EXPECT_EQ(log.matching("setting engine_size to [720x1280]").size(), 1u);
    EXPECT_EQ(stage->get_texture_scale_x(), 1.0f);
    EXPECT_EQ(stage->get_texture_scale_y(), 1.0f);
    EXPECT_EQ(sink.width, kWidth);
    EXPECT_EQ(sink.height, kHeight);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(face_updates, 2);
    EXPECT_NE(ae::get_engine_framebuffer_id(), -1);
    EXPECT_EQ(ae::get_engine_camera_texture_id(), static_cast<int>(camera->get_texture()));

    // The fractional size is truncated to 360x640. Against the 720x1280 camera, that makes both
    // texture scales 360 / 720 = 0.5.
    ASSERT_TRUE(manager->update_property_vec2(id, "framebuffer_size", ae::ARVec2(360.9f, 640.2f)));
    frame();
    EXPECT_EQ(log.matching("setting engine_size to [360x640]").size(), 1u);
    EXPECT_EQ(stage->get_engine_width(), 360);
    EXPECT_EQ(stage->get_engine_height(), 640);
    EXPECT_EQ(stage->get_texture_scale_x(), 0.5f);
    EXPECT_EQ(stage->get_texture_scale_y(), 0.5f);
    EXPECT_EQ(sink.width, 360);
    EXPECT_EQ(sink.height, 640);

    ASSERT_TRUE(manager->update_property_vec2(id, "framebuffer_size", ae::ARVec2(360, 640)));
    frame();
    // Setting the same size again logs nothing new, so the count stays at 2.
    EXPECT_EQ(size_lines(log), 2u);
}

TEST_F(EngineFilterTest, WhatTheApplicationDrawsIsTheOutput) {
    ASSERT_TRUE(manager->update_property_int(id, "is_enable", 1));
    ASSERT_TRUE(manager->update_property_vec2(id, "framebuffer_size", ae::ARVec2(8, 8)));
    // Read inside the step, to show which framebuffer is bound while the application draws.
    GLint bound = -1;
    step = [&] {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    CaptureTarget reader;
    on_gl([&] { stage->add_target(&reader); });
    frame();
    EXPECT_EQ(bound, ae::get_engine_framebuffer_id());
    // The whole 8x8 output is the red that the step cleared to.
    EXPECT_EQ(reader.pixels, ae::test::solid(8 * 8, 255, 0, 0, 255));
    on_gl([&] { stage->remove_target(&reader); });
}

// Between two other stages the engine stage still outputs what the render device drew into its
// framebuffer: the stage before leaves its own framebuffer, texture units and vertex arrays behind,
// and the stage after fetches its framebuffer and texture from the pools the engine's came from.
TEST_F(EngineFilterTest, BetweenTwoOtherStagesItOutputsWhatTheRenderDeviceDrew) {
    ASSERT_TRUE(manager->update_property_int(id, "is_enable", 1));
    ASSERT_TRUE(manager->update_property_vec2(id, "framebuffer_size", ae::ARVec2(8, 8)));
    ae::Filter* before = manager->get_filter_by_id(manager->create_filter("Tex2DFilter", "before", false));
    ae::Filter* after = manager->get_filter_by_id(manager->create_filter("Tex2DFilter", "after", false));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    CaptureTarget reader;
    gfx::ProgramHandle program;
    gfx::UniformHandle colour;
    gfx::VertexBufferHandle quad;
    on_gl([&] {
        ASSERT_TRUE(gfx::init(8, 8));
        program = ae::test::make_program(ae::test::k_colour_fs, ae::test::k_plain_vs);
        colour = gfx::create_uniform("u_color", gfx::UniformType::Vec4);
        quad = gfx::create_vertex_buffer(gfx::copy(ae::test::k_quad, sizeof(ae::test::k_quad)),
                                         ae::test::textured_layout());
        stage->remove_all_targets();
        before->add_target(stage);
        stage->add_target(after);
        after->add_target(&reader);
    });
    // The left half red through the device, as the scene renderer draws the world.
    step = [&] {
        const float red[4] = {1, 0, 0, 1};
        // The engine framebuffer id is handed to the device as its back buffer. The view spans x 0
        // to 3 only, the left half of the 8-wide target.
        gfx::set_back_buffer(uint16_t(ae::get_engine_framebuffer_id()));
        gfx::set_view_rect(0, 0, 0, 4, 8);
        gfx::set_vertex_buffer(0, quad);
        gfx::set_uniform(colour, red);
        gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_PT_TRISTRIP);
        gfx::submit(0, program);
        gfx::frame();
    };
    // Only `before` is fed and updated. The engine stage and `after` run as its targets.
    for (int i = 0; i < 2; ++i) {
        on_gl([&] {
            before->set_input_texture_object(camera, ae::ROTATION_NONE, 0);
            before->update(++pts);
        });
    }
    ASSERT_EQ(reader.width, 8);
    ASSERT_EQ(reader.height, 8);
    // The first pixel lies in the drawn left half and reads red. The second lies in the undrawn
    // right half and reads all zeros, alpha included.
    EXPECT_EQ(ae::test::pixel(reader.pixels, 8, 1, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(ae::test::pixel(reader.pixels, 8, 6, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    on_gl([&] {
        after->remove_all_targets();
        before->remove_all_targets();
        // Shuts down the gfx device that this test initialised, after the chain has been unwired.
        gfx::shutdown();
    });
}

}  // namespace

/*
 * Tests the copy stages: Tex2DFilter's output size and content, and OESFilter in external and 2D
 * modes. Each case builds the stage and an input texture inside on_gl, runs one frame into a
 * CaptureTarget and checks the captured size or pixels. It then releases the input and the stage
 * before the next case. The last test shows that a quarter-turn texture matrix and a quarter-turn
 * rotation each swap width and height, while the two together restore the input's 16x8.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/oes_filter.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"
#include "pipeline_fixture.h"

namespace {

using ae::Filter;
using ae::TextureObject;
using ae::test::CaptureTarget;
using ae::test::make_texture;
using ae::test::position_image;
using ae::test::run_frame;

using CopyStageTest = ae::test::FilterGLTest;

TEST_F(CopyStageTest, Tex2DCopiesAtTheInputSizeOrTheSetOutputSize) {
    struct Case {
        int output_width, output_height;
        int width, height;
    };
    // An output size of 0x0 keeps the 8x4 input size, and only that case compares pixels. The
    // other sizes check dimensions only.
    const Case cases[] = {{0, 0, 8, 4}, {5, 3, 5, 3}, {16, 16, 16, 16}};
    for (const Case& c : cases) {
        on_gl([&] {
            ae::Tex2DFilter* stage = ae::Tex2DFilter::create();
            ASSERT_NE(stage, nullptr);
            stage->get_property_helper()->set_property("output_width", c.output_width);
            stage->get_property_helper()->set_property("output_height", c.output_height);
            TextureObject* input = make_texture(8, 4, position_image(8, 4));
            CaptureTarget sink;
            run_frame(stage, input, ae::ROTATION_NONE, sink);
            EXPECT_EQ(sink.width, c.width);
            EXPECT_EQ(sink.height, c.height);
            if (c.output_width == 0) EXPECT_EQ(sink.pixels, position_image(8, 4));
            input->release(true);
            stage->release();
        });
    }
}

TEST_F(CopyStageTest, ExternalModeSamplesACameraTexture) {
    on_gl([] {
        const std::vector<uint8_t> image = position_image(16, 8);
        TextureObject* source = make_texture(16, 8, image);
        // The wrapper presents the 2D source as an external camera texture, and the stage must
        // reproduce the source image byte for byte.
        ae::test::ExternalTexture external(source);
        TextureObject* camera = external.texture();
        ASSERT_NE(camera, nullptr);

        ae::OESFilter* stage = ae::OESFilter::create(ae::OESFilter::MODE_EXTERNAL);
        ASSERT_NE(stage, nullptr);
        CaptureTarget sink;
        run_frame(stage, camera, ae::ROTATION_NONE, sink);
        EXPECT_EQ(sink.pixels, image);

        stage->release();
        source->release(true);
    });
}

TEST_F(CopyStageTest, QuarterTurnMatrixAndQuarterTurnRotationCancel) {
    // Column-major: x goes to y, y to -x, moved back into 0..1.
    float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        float* matrix;
        ae::RotationMode rotation;
        int width, height;
    };
    // Either turn alone makes the 16x8 input 8x16, and the matrix and the rotation together cancel
    // back to 16x8.
    const Case cases[] = {
        {identity, ae::ROTATION_NONE, 16, 8},
        {quarter, ae::ROTATION_NONE, 8, 16},
        {quarter, ae::ROTATION_QUARTER, 16, 8},
        {identity, ae::ROTATION_QUARTER, 8, 16},
    };
    for (const Case& c : cases) {
        on_gl([&] {
            ae::OESFilter* stage = ae::OESFilter::create(ae::OESFilter::MODE_2D);
            ASSERT_NE(stage, nullptr);
            ASSERT_TRUE(stage->get_property_helper()->set_property("tex_matrix", c.matrix));
            TextureObject* input = make_texture(16, 8, position_image(16, 8));
            CaptureTarget sink;
            run_frame(stage, input, c.rotation, sink);
            EXPECT_EQ(sink.width, c.width) << "rotation " << c.rotation;
            EXPECT_EQ(sink.height, c.height) << "rotation " << c.rotation;
            input->release(true);
            stage->release();
        });
    }
}

}  // namespace

/*
 * Tests the debug drawer, which draws landmark meshes as green lines over the synthetic face.
 * green_pixels renders with blending and front-face culling switched on, checks that the drawer
 * leaves that state as it found it, and counts changed pixels, each of which must be full green.
 * The tests check which mode bits pick mesh sets, and that a point list longer than the first one
 * drawn is still drawn whole.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"
#include "makeup_fixture.h"

namespace {

using namespace ae::test;

class MakeupDebugDrawerTest : public MakeupGLTest {
protected:
    // Pixels the drawer turned green, with blending and culling in a known state around the draw.
    int green_pixels(MakeUpDebugDrawer& drawer, int mode, const std::vector<float>& list) {
        // The mode is set before rendering; its bits choose which mesh sets are drawn.
        drawer.set_draw_mode(mode);
        const std::vector<uint8_t> drawn = render([&] {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            drawer.draw(list);
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            const GLenum names[] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                                    GL_CULL_FACE_MODE};
            const GLint expected[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE, GL_FRONT};
            for (int i = 0; i < 5; ++i) {
                GLint value = 0;
                glGetIntegerv(names[i], &value);
                EXPECT_EQ(value, expected[i]) << i;
            }
            // Culling is put back to its defaults here; render itself turns blending off after
            // painting.
            glDisable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        });
        int count = 0;
        for (size_t i = 0; i < drawn.size(); i += 4) {
            const bool changed = drawn[i] != image.pixels[i] || drawn[i + 1] != image.pixels[i + 1] ||
                                 drawn[i + 2] != image.pixels[i + 2];
            if (!changed) continue;
            // Every changed pixel must be full green, whatever the frame held there.
            EXPECT_EQ(drawn[i + 1], 255);
            ++count;
        }
        return count;
    }
};

TEST_F(MakeupDebugDrawerTest, TheModeBitsChooseTheMeshesAndTheStateComesBack) {
    on_gl([&] {
        MakeUpDebugDrawer drawer;
        for (int set = 0; set < MakeUpDebugDrawer::kSetCount; ++set) {
            // Each triangle gives its three edges.
            EXPECT_EQ(drawer.get_index_count(set) % 6, 0) << set;
        }
        // Mode 0 draws nothing. Bits 64 and 128 add nothing to bit 1 and draw nothing alone. 63,
        // the six low bits, draws more than bit 1.
        EXPECT_EQ(green_pixels(drawer, 0, points), 0);
        const int first = green_pixels(drawer, 1, points);
        EXPECT_GT(first, 0);
        EXPECT_EQ(green_pixels(drawer, 1 | 64 | 128, points), first);
        EXPECT_EQ(green_pixels(drawer, 64, points), 0);
        EXPECT_GT(green_pixels(drawer, 63, points), first);
    });
}

// The vertex buffer grows when a later list is longer than the first.
TEST_F(MakeupDebugDrawerTest, ALongerListThanTheFirstIsDrawnWhole) {
    on_gl([&] {
        MakeUpDebugDrawer drawer;
        // Eight floats are four x, y points.
        const std::vector<float> short_list(points.begin(), points.begin() + 8);
        MakeUpDebugDrawer reference;
        const int whole = green_pixels(reference, 63, points);
        // The short list is drawn first, so the drawer's first buffer is sized for it.
        green_pixels(drawer, 0, short_list);
        EXPECT_EQ(green_pixels(drawer, 63, points), whole);
    });
}

}  // namespace

// The atlas table of particle render data: frames of a grid listed left to right and top to bottom,
// sizes truncated to whole pixels, frames beyond the grid repeating its last cell.
#include <gtest/gtest.h>

#include <array>

#include "engine/rendering/effect/particle/particle_json_model.h"
#include "engine/rendering/effect/particle/particle_render_data.h"

namespace ae::test {
namespace {

// Each frame is four floats (u0, v0, u1, v1). at() bounds-checks the fourth float first, so an
// index past the table throws instead of reading beyond it.
std::array<float, 4> frame(const ParticleRenderData& data, uint32_t index) {
    const float* uv = &data.get_uv_table().at(size_t(index) * 4 + 3) - 3;
    return {uv[0], uv[1], uv[2], uv[3]};
}

// 256/4 and 128/2 give 64-pixel frames. Frame 5 is column 1 of row 1, so its corners are (64/256,
// 64/128) to (128/256, 128/128).
TEST(ParticleAtlas, EightFramesOfA256By128TextureInFourColumnsAndTwoRows) {
    ParticleRenderData data;
    data.build_atlas(8, 4, 2, 256, 128);
    EXPECT_EQ(data.get_frame_width(), 64);
    EXPECT_EQ(data.get_frame_height(), 64);
    EXPECT_EQ(data.get_frame_count(), 8u);
    EXPECT_FLOAT_EQ(data.get_inverse_frame_count(), 0.125f);
    EXPECT_EQ(frame(data, 0), (std::array<float, 4>{0, 0, 0.25f, 0.5f}));
    EXPECT_EQ(frame(data, 5), (std::array<float, 4>{0.25f, 0.5f, 0.5f, 1.0f}));
}

// 100/3 truncates to 33 pixels, so frame 2 runs from 66/100 to 99/100 and the last pixel column is
// never covered.
TEST(ParticleAtlas, FramesTruncateToWholePixels) {
    ParticleRenderData data;
    data.build_atlas(3, 3, 1, 100, 100);
    EXPECT_EQ(data.get_frame_width(), 33);
    EXPECT_NEAR(frame(data, 2)[0], 0.66f, 1e-6f);
    EXPECT_NEAR(frame(data, 2)[2], 0.99f, 1e-6f);
}

TEST(ParticleAtlas, FewerFramesThanCellsAndMoreFramesThanCells) {
    ParticleRenderData six;
    six.build_atlas(6, 4, 2, 256, 128);
    // The table holds four floats per frame, so six frames give 24, and frame 4 starts row 1 at
    // column 0.
    EXPECT_EQ(six.get_uv_table().size(), 24u);
    EXPECT_EQ(frame(six, 4), (std::array<float, 4>{0, 0.5f, 0.25f, 1}));
    EXPECT_EQ(frame(six, 5), (std::array<float, 4>{0.25f, 0.5f, 0.5f, 1}));

    ParticleRenderData ten;
    ten.build_atlas(10, 4, 2, 256, 128);
    ASSERT_EQ(ten.get_uv_table().size(), 40u);
    // Frame 7 is the last cell, column 3 of row 1; with ten frames, frames 8 and 9 reuse it.
    EXPECT_EQ(frame(ten, 7), (std::array<float, 4>{0.75f, 0.5f, 1, 1}));
    EXPECT_EQ(frame(ten, 8), frame(ten, 7)) << "a frame past the grid repeats its last cell";
    EXPECT_EQ(frame(ten, 9), frame(ten, 7));
}

TEST(ParticleAtlas, ZeroArgumentsChangeNothing) {
    ParticleRenderData data;
    data.build_atlas(4, 2, 2, 64, 64);
    // Each set of arguments zeroes one argument in turn; every such call must leave the 4-frame,
    // 16-float atlas from the first build in place.
    for (auto args : {std::array<int, 5>{0, 2, 2, 64, 64}, {4, 0, 2, 64, 64}, {4, 2, 0, 64, 64}, {4, 2, 2, 0, 64},
                      {4, 2, 2, 64, 0}}) {
        data.build_atlas(uint32_t(args[0]), args[1], args[2], args[3], args[4]);
        EXPECT_EQ(data.get_frame_count(), 4u);
        EXPECT_EQ(data.get_uv_table().size(), 16u);
    }
}

TEST(ParticleRenderDataInit, WithoutATextureTheAtlasCoversOnePixelAndNoTextureNameGivesNoMaterial) {
    ParticleJsonModel settings;
    // spin_align is brought into range: -4 comes out as -1 here, and 7 as 1 below.
    settings.spin_align = -4;
    ParticleRenderData none;
    none.init(settings);
    // Without a texture name, init makes no material.
    EXPECT_EQ(none.get_material(), nullptr);
    EXPECT_EQ(none.spin_align, -1);

    settings.texture_name = "missing.png";
    settings.spin_align = 7;
    ParticleRenderData unloaded;
    // A texture name that does not load still gives a material, with a 1-pixel texture size, so
    // the single frame spans the whole texture, (0, 0) to (1, 1).
    unloaded.init(settings);
    ASSERT_NE(unloaded.get_material(), nullptr);
    EXPECT_EQ(unloaded.spin_align, 1);
    EXPECT_EQ(unloaded.get_texture_width(), 1);
    EXPECT_EQ(frame(unloaded, 0), (std::array<float, 4>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace ae::test

// Render targets, the colour pass and the full-screen triangle: device objects made only when a
// description changes, views over the whole target, pixel-exact copies, the composite's blending
// and pass textures that follow the main target through resizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/rendering/render/full_screen.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_color_pass.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Builds a texture description from format, size and flags. The flag words used below are passed
// through unchanged.
TextureCreateInfo info(gfx::TextureFormat::Enum format, uint16_t width, uint16_t height, uint32_t flags) {
    TextureCreateInfo made;
    made.format = format;
    made.width = width;
    made.height = height;
    made.flags = flags;
    return made;
}
TextureCreateInfo colour_info(uint16_t width, uint16_t height) {
    return info(gfx::TextureFormat::RGBA8, width, height, 0x0002150A);
}
// Tests pass a different flag word here to change only the depth description and force a rebuild.
TextureCreateInfo depth_info(uint16_t width, uint16_t height, uint32_t flags = 0x0002114A) {
    return info(gfx::TextureFormat::D32, width, height, flags);
}

class RenderTargetTest : public EngineTest {
protected:
    // Copies `texture` over `view` with "full_screen", as the renderer's copy passes do.
    void copy_full_screen(gfx::ViewId view, gfx::TextureHandle texture, uint16_t width, uint16_t height) {
        on_gl([&] {
            gfx::set_view_transform(view, nullptr, full_screen_projection());
            // The sampler is packed into one word: the high 16 bits are the texture stage and the
            // low 16 bits the uniform index, as set_texture splits them below. For example,
            // 0x00030007 gives stage 3 and uniform 7.
            const uint32_t sampler = database->find_sampler("s_input");
            gfx::TransientVertexBuffer triangle;
            // Passing the device's origin convention makes the triangle's texture rows line up
            // with the target's rows.
            ASSERT_TRUE(full_screen_triangle(&triangle, gfx::get_caps()->origin_bottom_left, width, height));
            gfx::set_texture(uint8_t(sampler >> 16), gfx::UniformHandle{uint16_t(sampler & 0xFFFF)}, texture);
            gfx::set_vertex_buffer(0, &triangle);
            // Writes colour and alpha only, with no depth test and no blending, so each texel
            // replaces the view's pixel outright.
            gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A);
            gfx::submit(view, database->get_program("full_screen", {}));
        });
    }
    // Makes a single-level texture from a copy of rgba. The vector must hold width × height × 4
    // bytes.
    gfx::TextureHandle pixels_texture(uint16_t width, uint16_t height, const std::vector<uint8_t>& rgba) {
        return gfx::create_texture_2d(width, height, false, 1, gfx::TextureFormat::RGBA8, 0x14A,
                                      gfx::copy(rgba.data(), uint32_t(rgba.size())));
    }
};

TEST_F(RenderTargetTest, EqualDescriptionsMakeNothingAndADepthFlagChangeRebuildsAll) {
    const uint32_t objects = gl_objects();
    RenderTarget target;
    // Two empty descriptions make nothing: the framebuffer handle is invalid and the GL object
    // count does not change.
    target.create(RenderTarget::empty_info(), RenderTarget::empty_info());
    EXPECT_FALSE(gfx::is_valid(target.get_frame_buffer()));
    EXPECT_EQ(gl_objects(), objects);

    target.create(colour_info(32, 16), depth_info(32, 16));
    // A colour plus a depth description adds three GL objects, counted against the colour texture,
    // depth texture and framebuffer the getters return.
    EXPECT_EQ(gl_objects(), objects + 3);
    const gfx::FrameBufferHandle frame_buffer = target.get_frame_buffer();
    const gfx::TextureHandle colour = target.get_color();
    const gfx::TextureHandle depth = target.get_depth();
    // Repeating equal descriptions makes no new objects and keeps the same handles.
    target.create(colour_info(32, 16), depth_info(32, 16));
    EXPECT_EQ(gl_objects(), objects + 3);
    EXPECT_EQ(target.get_frame_buffer().idx, frame_buffer.idx);
    EXPECT_EQ(target.get_color().idx, colour.idx);

    // Changing only the depth flags rebuilds all three handles. The count stays at three more, so
    // the old objects were destroyed.
    target.create(colour_info(32, 16), depth_info(32, 16, 0x0002150A));
    EXPECT_NE(target.get_frame_buffer().idx, frame_buffer.idx);
    EXPECT_NE(target.get_color().idx, colour.idx);
    EXPECT_NE(target.get_depth().idx, depth.idx);
    EXPECT_EQ(target.get_depth_info().flags, 0x0002150Au);
    EXPECT_EQ(gl_objects(), objects + 3);

    // Colour-only drops the depth texture, leaving two objects. Release then returns to the
    // starting count.
    target.create_color_only(colour_info(8, 8));
    EXPECT_FALSE(gfx::is_valid(target.get_depth()));
    EXPECT_EQ(gl_objects(), objects + 2);
    target.release();
    EXPECT_FALSE(gfx::is_valid(target.get_color()));
    EXPECT_EQ(gl_objects(), objects);
}

TEST_F(RenderTargetTest, ABoundViewDrawsOverTheWholeTarget) {
    RenderTarget target;
    // The 512×256 target is drawn from a 2×2 source. The draw only fills every pixel if bind_view
    // sets the view rect to the whole target.
    target.create(colour_info(512, 256), depth_info(512, 256));
    const gfx::TextureHandle white = pixels_texture(2, 2, solid(4, 255, 255, 255, 255));
    on_gl([&] { target.bind_view(1); });
    copy_full_screen(1, white, 2, 2);
    const std::vector<uint8_t> picture = texels(target.get_color(), 512, 256);
    size_t white_pixels = 0;
    // Counts pixels whose red and alpha are both 255. Every one of the 512 × 256 pixels must pass.
    for (size_t at = 0; at < picture.size(); at += 4) white_pixels += picture[at] == 255 && picture[at + 3] == 255;
    EXPECT_EQ(white_pixels, 512u * 256u);
    on_gl([&] { gfx::destroy(white); });
}

TEST_F(RenderTargetTest, TheFullScreenCopyIsPixelExact) {
    // Four colours, one per quadrant, bottom row first.
    std::vector<uint8_t> rgba;
    // Rows are pushed with y increasing, so y = 0 is first in memory. Each channel differs by
    // quadrant, so a flip or shift on either axis changes some pixel. For example, (x 9, y 2) is
    // (250, 20, 30, 255).
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool right = x >= 8, top = y >= 8;
            rgba.insert(rgba.end(),
                        {uint8_t(right ? 250 : 10), uint8_t(top ? 240 : 20), uint8_t(right && top ? 230 : 30), 255});
        }
    }
    const gfx::TextureHandle source = pixels_texture(16, 16, rgba);
    const gfx::TextureHandle copy = target(2, 16, 16);
    copy_full_screen(2, source, 16, 16);
    // A byte-for-byte match fails on any filtering blur at the quadrant borders or any row flip.
    EXPECT_EQ(texels(copy, 16, 16), rgba);
    on_gl([&] { gfx::destroy(source); });
}

TEST_F(RenderTargetTest, TheTriangleCoversTheUnitSquareWithTextureCoordinatesFromTheOrigin) {
    struct Case {
        bool bottom_left;
        float v[3];
    };
    // Each vertex is five floats: x, y, z, then u and v. With a bottom-left origin, v becomes 1 −
    // v, so 0, 0, 2 turns into 1, 1, −1.
    const Case cases[] = {{false, {0, 0, 2}}, {true, {1, 1, -1}}};
    for (const Case& c : cases) {
        std::vector<float> vertices(15);
        on_gl([&] {
            gfx::TransientVertexBuffer triangle;
            ASSERT_TRUE(full_screen_triangle(&triangle, c.bottom_left, 16, 16));
            // 60 bytes = 3 vertices × 5 floats × 4 bytes.
            ASSERT_EQ(triangle.size, 60u);
            std::memcpy(vertices.data(), triangle.data, 60);
        });
        // The vertices (−1, 0), (1, 0) and (1, 2) form one triangle whose inner part covers x 0..1
        // and y 0..1. The u values −1, 1, 1 map the square to 0..1.
        const std::vector<float> expected = {-1, 0, 0, -1, c.v[0], 1, 0, 0, 1, c.v[1], 1, 2, 0, 1, c.v[2]};
        EXPECT_EQ(vertices, expected) << c.bottom_left;
    }
    // x 0..1 and y 0..1 (top down) onto clip space, depth 0..100 onto -1..1.
    const float* projection = full_screen_projection();
    // Read column-major: x′ = 2x − 1 and y′ = 1 − 2y, so y = 0 lands at the top. z′ = −0.02z − 1,
    // so z = 0 gives −1 and z = −100 gives 1.
    EXPECT_EQ(std::vector<float>(projection, projection + 16),
              (std::vector<float>{2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -0.02f, 0, -1, 1, -1, 1}));
}

TEST_F(RenderTargetTest, TheCompositeBlendsThePassOverItsViewByAlpha) {
    RenderColorPass pass;
    // The pass keeps its own colour flags and shares the depth description used for the main
    // target.
    pass.create(info(gfx::TextureFormat::RGBA8, 16, 16, 0x0000000A), depth_info(16, 16));
    RenderTarget main;
    main.create(colour_info(16, 16), depth_info(16, 16));
    on_gl([&] {
        pass.bind_view(2);
        // Packed as 0xRRGGBBAA, this clear is red at alpha 0x80. Main's clear below is opaque
        // blue.
        gfx::set_view_clear(2, gfx::CLEAR_COLOR, 0xff000080);
        gfx::touch(2);
        main.bind_view(3);
        gfx::set_view_clear(3, gfx::CLEAR_COLOR, 0x0000ffff);
        gfx::touch(3);
        // composite draws on k_composite_view, so the main target must be bound to that view id
        // first.
        main.bind_view(RenderColorPass::k_composite_view);
        pass.composite();
    });
    const std::vector<uint8_t> picture = texels(main.get_color(), 16, 16);
    // With a = 128/255 ≈ 0.502, red is 255 × 0.502 ≈ 128 and blue is 255 × 0.498 ≈ 127. The
    // tolerance of 2 covers rounding.
    const std::array<int, 4> blended = pixel(picture, 8, 8, 16);
    // a = 128/255: red × a + blue × (1 − a).
    EXPECT_NEAR(blended[0], 128, 2);
    EXPECT_EQ(blended[1], 0);
    EXPECT_NEAR(blended[2], 127, 2);
    // A corner pixel equal to the centre pixel shows the composite covers the whole target evenly.
    EXPECT_EQ(pixel(picture, 0, 15, 16), blended);
}

TEST_F(RenderTargetTest, AMaterialRegisteredTwiceKeepsTheLaterSampler) {
    RenderColorPass pass;
    auto material = std::make_shared<NyxaMaterial>();
    auto other = std::make_shared<NyxaMaterial>();
    // The colour map is keyed by material, so the third call replaces "s_first". The depth
    // registration goes into a separate map, so the colour map holds two entries: material and
    // other.
    pass.register_material(material, "s_first", false);
    pass.register_material(other, "s_other", false);
    pass.register_material(material, "s_second", false);
    pass.register_material(material, "s_depth", true);
    ASSERT_EQ(pass.get_color_map().size(), 2u);
    EXPECT_EQ(pass.get_color_map().at(material), "s_second");
    EXPECT_EQ(pass.get_depth_map().at(material), "s_depth");
}

TEST_F(RenderTargetTest, ViewportsOutsideTheTargetRangeMakeNoTarget) {
    // No render system is given; target creation here does not need one.
    SceneRenderer renderer(nullptr, 64, 64);
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, negative, NaN, too large and infinite sizes are each rejected with one log line,
    // giving five matches.
    const float sizes[][2] = {{0, 16}, {16, -1}, {nan, 16}, {16, 1e9f}, {INFINITY, 16}};
    for (const auto& size : sizes) EXPECT_EQ(renderer.ensure_main_target(size[0], size[1]), nullptr);
    EXPECT_EQ(log.matching("main target: viewport").size(), 5u);
    // With the first argument true and a zero width, no pass is made and no main target is left in
    // the shared record.
    EXPECT_EQ(renderer.ensure_color_pass_target(true, 0, 16), nullptr);
    EXPECT_EQ(get_shared_render_targets()->main_target, nullptr);
    // With false and a zero size, a pass record is still returned, but it holds no colour texture.
    ASSERT_NE(renderer.ensure_color_pass_target(false, 0, 0), nullptr);
    EXPECT_FALSE(gfx::is_valid(get_shared_render_targets()->color_pass->get_color()));
}

TEST_F(RenderTargetTest, PassTexturesFollowTheMainTargetThroughAHundredResizes) {
    SceneRenderer renderer(nullptr, 64, 64);
    auto material = std::make_shared<NyxaMaterial>();
    RenderColorPass* pass = renderer.ensure_color_pass_target(true, 8, 8);
    ASSERT_NE(pass, nullptr);
    pass->register_material(material, "s_texColor", false);
    uint32_t objects = 0;
    for (int i = 0; i < 100; ++i) {
        // Sizes alternate between 24×20 and 16×8, so every iteration is a real resize.
        const uint16_t width = i % 2 ? 16 : 24, height = i % 2 ? 8 : 20;
        // The 0.75 fraction is dropped: 24.75 gives a width of 24.
        RenderTarget* main = renderer.ensure_main_target(float(width) + 0.75f, float(height));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->get_color_info().width, width);
        if (i == 0) {
            EXPECT_EQ(main->get_color_info().format, gfx::TextureFormat::RGBA8);
            EXPECT_EQ(main->get_color_info().flags, 0x0002150Au);
            EXPECT_EQ(main->get_depth_info().format, gfx::TextureFormat::D32);
            EXPECT_EQ(main->get_depth_info().flags, 0x0002114Au);
            EXPECT_EQ(pass->get_color_info().flags, 0x0000000Au);
        }
        pass->set_source(main);
        // shade = 2i + 1 is different on each pass and at most 199, so it fits in a byte.
        const uint8_t shade = uint8_t(i * 2 + 1);
        on_gl([&] {
            main->bind_view(3);
            // Packed as 0xRRGGBBAA: shade in red and opaque alpha, so main reads back (shade, 0,
            // 0, 255).
            gfx::set_view_clear(3, gfx::CLEAR_COLOR, uint32_t(shade) << 24 | 0xff);
            gfx::touch(3);
        });
        // The rebuild's destructions run; their handles may serve the next texture made.
        frame();
        const std::vector<uint8_t> probe_pixels = solid(4, 0, shade, 0, 255);
        // The probe is green with the same shade and is made after the frame, so it may take a
        // handle the rebuild freed. Its own pixels must not show main's red.
        const GpuTextureRef probe = resources->create_texture_from_pixels({"probe"}, {}, probe_pixels.data(), 2, 2, 0);
        // Publishing is expected to register main's colour under "RenderColorPass" and set it on
        // each registered material under its sampler name.
        on_gl([&] { pass->publish_pass_textures(); });

        GpuTextureRef published = resources->find_texture("RenderColorPass");
        ASSERT_TRUE(is_live(published));
        EXPECT_EQ(published->width, width);
        EXPECT_EQ(published->height, height);
        // The published entry wraps main's colour handle itself rather than a copy.
        EXPECT_EQ(published->handle.idx, main->get_color().idx);
        EXPECT_EQ(material->get_texture("s_texColor"), published);
        EXPECT_EQ(pixel(texels(published->handle, width, height), 1, 1, width), (std::array<int, 4>{shade, 0, 0, 255}));
        // The texture made after the release samples what it was made with.
        EXPECT_EQ(pixel(texels(probe->handle, 2, 2), 1, 1, 2), (std::array<int, 4>{0, shade, 0, 255}));
        EXPECT_TRUE(resources->remove_texture({"probe"}));
        // The name owns nothing: with its last reference gone the target still holds its picture.
        material->set_texture(nullptr, "s_texColor");
        published.reset();
        EXPECT_TRUE(resources->remove_texture({"RenderColorPass"}));
        EXPECT_EQ(pixel(texels(main->get_color(), width, height), 1, 1, width), (std::array<int, 4>{shade, 0, 0, 255}));
        // The baseline is taken once both sizes have been seen. From i = 2 on, the object count
        // must not move, so resizes leak nothing.
        if (i == 1) objects = gl_objects();
        if (i > 1) ASSERT_EQ(gl_objects(), objects) << "resize " << i;
    }
}

TEST_F(RenderTargetTest, AWrappedNameIsKeptForItsHandleAndReplacedForAnother) {
    RenderTarget first, second;
    first.create(colour_info(8, 8), depth_info(8, 8));
    second.create(colour_info(8, 8), depth_info(8, 8));
    // An invalid handle wraps to null and registers no name.
    EXPECT_EQ(resources->wrap_texture(gfx::TextureHandle(), "wrapped", 8, 8), nullptr);
    EXPECT_EQ(resources->find_texture("wrapped"), nullptr);
    const GpuTextureRef wrapped = resources->wrap_texture(first.get_color(), "wrapped", 8, 8);
    // The same handle under the same name returns the existing entry.
    EXPECT_EQ(resources->wrap_texture(first.get_color(), "wrapped", 8, 8), wrapped);
    // A different handle under the name replaces the entry, and find returns the new one.
    const GpuTextureRef other = resources->wrap_texture(second.get_color(), "wrapped", 8, 8);
    EXPECT_NE(other, wrapped);
    EXPECT_EQ(resources->find_texture("wrapped"), other);
    // The same handle with a new size updates the height to 4.
    EXPECT_EQ(resources->wrap_texture(second.get_color(), "wrapped", 8, 4)->height, 4u);
}

}  // namespace
}  // namespace ae::test

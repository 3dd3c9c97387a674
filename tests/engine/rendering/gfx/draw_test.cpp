// Drawing through the layer on the host's GL: geometry kinds, textures, uniforms and the order in
// which queued work meets the frame's draws.
#include <thread>

#include "gfx_fixture.h"

namespace ae::test {
namespace {

// 4×4 RGBA8 texels, each a distinct colour: texel (x, y) = (40x+10, 40y+10, 200, 255).
std::vector<uint8_t> checker_texels() {
    // Rows run outer and columns inner, so texel (x, y) starts at byte (4y + x) * 4 of the 64
    // bytes; texel (2, 1), for example, is (90, 50, 200, 255).
    std::vector<uint8_t> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) texels.insert(texels.end(), {uint8_t(40 * x + 10), uint8_t(40 * y + 10), 200, 255});
    }
    return texels;
}

// On a 16×16 target each texel spans 4×4 pixels, so pixel (9, 3) lies over texel (2, 0) and
// expects (90, 10, 200, 255); the formula must stay in step with checker_texels.
std::vector<uint8_t> texel_of_pixel(int px, int py) {
    return {uint8_t(40 * (px / 4) + 10), uint8_t(40 * (py / 4) + 10), 200, 255};
}

// Reads one RGBA8 pixel from a tightly packed readback: pixel (3, 2) of a 16-wide image starts at
// byte (2 * 16 + 3) * 4 = 140; the offset is computed in size_t before multiplying.
std::vector<uint8_t> pixel(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const size_t at = (size_t(y) * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

class DrawTest : public GfxTest {
protected:
    // The 4×4 texture with point sampling, created from the calling thread.
    gfx::TextureHandle checker() {
        const std::vector<uint8_t> texels = checker_texels();
        // The 4×4 size and RGBA8 format must match the 64 bytes checker_texels produces.
        return gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::RGBA8, 0x140,
                                      gfx::copy(texels.data(), uint32_t(texels.size())));
    }
    // Every pixel of the 16×16 target shows the texel under it.
    void expect_checker(const std::vector<uint8_t>& pixels) {
        for (int y = 0; y < 16; ++y) {
            // An ASSERT inside this helper ends only the helper, at the first wrong pixel, with
            // its coordinates streamed after the failure.
            for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(pixels, 16, x, y), texel_of_pixel(x, y)) << x << "," << y;
        }
    }
    // The checker texture on the whole-view quad, with everything drawing it needs.
    struct SampledQuad {
        gfx::TextureHandle texture;
        gfx::UniformHandle sampler;
        gfx::ProgramHandle program;
        gfx::VertexBufferHandle vb;
        gfx::IndexBufferHandle ib;
    };
    // Made from the calling thread.
    SampledQuad sampled_quad() {
        SampledQuad quad;
        quad.texture = checker();
        // The sampler is registered under the name s_tex, the same name the sampling shaders in
        // this file declare for their texture.
        quad.sampler = gfx::create_uniform("s_tex", gfx::UniformType::Sampler);
        quad.program = make_program(k_sample_fs);
        quad.vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
        quad.ib = gfx::create_index_buffer(gfx::copy(k_quad_indices, sizeof(k_quad_indices)));
        return quad;
    }
    // Sets the quad's buffers and texture and submits it to view 0. Render thread.
    static void submit_quad(const SampledQuad& quad) {
        // No state is set here, so the quad is drawn from its index list with the state submit
        // uses by default, unlike the strip draws elsewhere that have no index buffer.
        gfx::set_vertex_buffer(0, quad.vb);
        gfx::set_index_buffer(quad.ib);
        gfx::set_texture(0, quad.sampler, quad.texture);
        gfx::submit(0, quad.program);
    }
};

TEST_F(DrawTest, TexturedGeometryOfEachBufferKindLandsPixelExact) {
    enum Geometry { Static16, Static32, Dynamic, Transient };
    // Each geometry kind gets a fresh target and fresh resources, and the layer is restarted at
    // the end of the iteration, so no kind can pass on what an earlier one left behind.
    for (Geometry geometry : {Static16, Static32, Dynamic, Transient}) {
        // SCOPED_TRACE prints the enum's integer value, 0 to 3, beside any failure from this
        // iteration.
        SCOPED_TRACE(geometry);
        target(16, 16);
        gfx::TextureHandle texture = checker();
        gfx::UniformHandle sampler = gfx::create_uniform("s_tex", gfx::UniformType::Sampler);
        gfx::ProgramHandle program = make_program(k_sample_fs);
        const gfx::VertexLayout layout = textured_layout();
        // The quad's two triangles (0, 1, 2) and (2, 1, 3) as 32-bit indices, for the Static32
        // case.
        const uint32_t indices32[] = {0, 1, 2, 2, 1, 3};
        gfx::VertexBufferHandle vb;
        gfx::DynamicVertexBufferHandle dvb;
        gfx::IndexBufferHandle ib;
        on_gl([&] {
            // Declared outside the switch because set_vertex_buffer takes its address and the
            // block must stay alive until submit below.
            gfx::TransientVertexBuffer tvb;
            switch (geometry) {
                case Static16:
                    vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), layout);
                    ib = gfx::create_index_buffer(gfx::copy(k_quad_indices, sizeof(k_quad_indices)));
                    gfx::set_vertex_buffer(0, vb);
                    gfx::set_index_buffer(ib);
                    break;
                case Static32:
                    vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), layout);
                    ib = gfx::create_index_buffer(gfx::copy(indices32, sizeof(indices32)), gfx::BUFFER_INDEX32);
                    gfx::set_vertex_buffer(0, vb);
                    gfx::set_index_buffer(ib);
                    break;
                case Dynamic: {
                    // Made from a zeroed block, then given the quad by an update.
                    const gfx::Memory* zero = gfx::alloc(sizeof(k_quad));
                    // Zeroed so that, if the update below did not reach the buffer, all four
                    // vertices would coincide and nothing would be drawn.
                    std::memset(zero->data, 0, zero->size);
                    dvb = gfx::create_dynamic_vertex_buffer(zero, layout);
                    // The update at offset 0 is the same size as the buffer, so it replaces every
                    // vertex.
                    gfx::update(dvb, 0, gfx::copy(k_quad, sizeof(k_quad)));
                    gfx::set_vertex_buffer(0, dvb);
                    // With no index buffer the four vertices are drawn as a strip, which makes the
                    // triangles (0, 1, 2) and (1, 2, 3) over the whole quad.
                    gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
                    break;
                }
                case Transient:
                    gfx::alloc_transient_vertex_buffer(&tvb, 4, layout);
                    // Four vertices at the textured stride must come out exactly the size of
                    // k_quad, or the copy below would over- or underrun the block.
                    ASSERT_EQ(tvb.size, sizeof(k_quad));
                    std::memcpy(tvb.data, k_quad, sizeof(k_quad));
                    gfx::set_vertex_buffer(0, &tvb);
                    gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
                    break;
            }
            gfx::set_texture(0, sampler, texture);
            gfx::submit(0, program);
            // The frame runs the queued draw, so the readback after on_gl sees its result.
            gfx::frame();
        });
        expect_checker(read_colour(16, 16));
        // Restarting the layer drops every resource made for this kind before the next kind's
        // iteration.
        on_gl([] {
            gfx::shutdown();
            gfx::init();
        });
    }
}

TEST_F(DrawTest, AttributesReachShadersByNameWithTheirTypes) {
    // Position as floats, then a skipped pad, then a morph-target slot holding normalised bytes
    // and the weight as 16-bit integers read as plain numbers.
    gfx::VertexLayout layout;
    // Offsets: Position takes bytes 0–7, the skip covers 8–11, MorphTarget15 takes 12–15 and
    // Weight 16–19, giving the 20-byte stride checked below.
    layout.begin()
        .add(gfx::Attrib::Position, 2, gfx::AttribType::Float)
        .skip(4)
        .add(gfx::Attrib::MorphTarget15, 4, gfx::AttribType::Uint8, true)
        .add(gfx::Attrib::Weight, 2, gfx::AttribType::Int16)
        .end();
    ASSERT_EQ(layout.stride(), 20);
    EXPECT_EQ(layout.element(gfx::Attrib::MorphTarget15).offset, 12);
    // Attribute names are a_ followed by the lower-case attribute and its index, and
    // attrib_from_name maps such a name back.
    EXPECT_STREQ(gfx::attrib_name(gfx::Attrib::MorphTarget15), "a_morphtarget15");
    EXPECT_STREQ(gfx::attrib_name(gfx::Attrib::TexCoord7), "a_texcoord7");
    EXPECT_EQ(gfx::attrib_from_name("a_morphtarget0"), gfx::Attrib::MorphTarget0);
    struct Vertex {
        float x, y, pad;
        uint8_t colour[4];
        int16_t weight[2];
    };
    static_assert(sizeof(Vertex) == 20, "packed as the layout");
    // Expected colour per pixel: 255/255 = 1 and 128/255 for red and green, weight 3/12 = 0.25
    // becomes 64 and 200/200 = 1 becomes 255, matching the solid colour checked at the end.
    const Vertex quad[4] = {{-1, -1, 0, {255, 128, 0, 255}, {3, 200}},
                            {1, -1, 0, {255, 128, 0, 255}, {3, 200}},
                            {-1, 1, 0, {255, 128, 0, 255}, {3, 200}},
                            {1, 1, 0, {255, 128, 0, 255}, {3, 200}}};
    target(2, 2);
    gfx::ProgramHandle program = make_program(R"(#version 300 es
precision highp float;
in vec4 v_colour;
out vec4 o_color;
void main() { o_color = v_colour; }
)",
                                              R"(#version 300 es
in vec2 a_position;
in vec4 a_morphtarget15;
in vec2 a_weight;
out vec4 v_colour;
void main() { v_colour = vec4(a_morphtarget15.rg, a_weight.x / 12.0, a_weight.y / 200.0); gl_Position = vec4(a_position, 0.0, 1.0); }
)");
    // Drawn without indices, so the four vertices are submitted as a strip below.
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(quad, sizeof(quad)), layout);
    on_gl([&] {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
        gfx::submit(0, program);
        gfx::frame();
    });
    // solid(4, ...) is the four pixels of the 2×2 target.
    EXPECT_EQ(read_colour(2, 2), solid(4, 255, 128, 64, 255));
}

TEST_F(DrawTest, TriangleCoversItsHalfOfTheTarget) {
    target(16, 16);
    gfx::TextureHandle texture = checker();
    gfx::UniformHandle sampler = gfx::create_uniform("s_tex", gfx::UniformType::Sampler);
    gfx::ProgramHandle program = make_program(k_sample_fs);
    // The lower-left half: corners (-1,-1), (1,-1), (-1,1) with their texture coordinates.
    const float triangle[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1};
    // Three vertices of five floats each, drawn without an index buffer or state, so one triangle
    // is drawn.
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(triangle, sizeof(triangle)), textured_layout());
    on_gl([&] {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_texture(0, sampler, texture);
        gfx::submit(0, program);
        gfx::frame();
    });
    const std::vector<uint8_t> pixels = read_colour(16, 16);
    // A pixel centre (x + 0.5, y + 0.5) lies inside the triangle when x + y < 15; pixel (7, 8) has
    // centre sum 16 and sits exactly on the edge.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (x + y == 15) continue;  // centres on the diagonal edge belong to either side
            // Pixels beyond the edge must stay opaque black, showing the triangle did not spill
            // past its half.
            const std::vector<uint8_t> expected = x + y < 15 ? texel_of_pixel(x, y) : std::vector<uint8_t>{0, 0, 0, 255};
            ASSERT_EQ(pixel(pixels, 16, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, ResourcesMadeOnAnotherThreadAreMadeByTheNextFrame) {
    SampledQuad quad;
    // The loader thread creates every resource and is joined before quad is read, so the handles
    // are complete when the main thread uses them.
    std::thread loader([&] { quad = sampled_quad(); });
    loader.join();
    // Handles are valid as soon as creation returns, even though no GL object exists yet.
    ASSERT_TRUE(gfx::is_valid(quad.texture) && gfx::is_valid(quad.program) && gfx::is_valid(quad.vb) &&
                gfx::is_valid(quad.ib));
    // An internal value of 0 means the texture has no GL name yet.
    on_gl([&] { EXPECT_EQ(gfx::get_internal(quad.texture), 0u) << "nothing is made before the frame"; });
    target(16, 16);
    on_gl([&] {
        // The frame that runs this draw must first create the loader thread's resources, or the
        // checker could not appear.
        submit_quad(quad);
        gfx::frame();
    });
    expect_checker(read_colour(16, 16));
}

TEST_F(DrawTest, TransientVerticesStartOnAWholeVertexAndAreRefusedWholeWhenTheFrameIsFull) {
    gfx::VertexLayout position;  // 12 bytes a vertex
    position.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    const gfx::VertexLayout textured = textured_layout();  // 20 bytes a vertex
    on_gl([&] {
        gfx::TransientVertexBuffer first;
        gfx::alloc_transient_vertex_buffer(&first, 1, position);
        // One 12-byte vertex is placed at the start of the transient memory.
        ASSERT_EQ(first.size, 12u);
        EXPECT_EQ(first.start_vertex, 0u);
        // The next block starts at byte 20, the first multiple of its stride past the 12 used.
        const uint32_t room = (gfx::k_transient_vertex_bytes - 20) / 20;
        EXPECT_EQ(gfx::get_avail_transient_vertex_buffer(UINT32_MAX, textured), room);
        gfx::TransientVertexBuffer too_many;
        // One vertex more than fits is refused as a whole: no partial block is handed out.
        gfx::alloc_transient_vertex_buffer(&too_many, room + 1, textured);
        EXPECT_EQ(too_many.size, 0u);
        EXPECT_EQ(too_many.data, nullptr);
        gfx::TransientVertexBuffer rest;
        gfx::alloc_transient_vertex_buffer(&rest, room, textured);
        ASSERT_EQ(rest.size, room * 20);
        EXPECT_EQ(rest.start_vertex, 1u);
        // The textured block starts one 20-byte vertex in, so the 8 bytes after the first 12 go
        // unused.
        EXPECT_EQ(rest.data, first.data + 20);
        // What remains after the full request is less than one 20-byte vertex, so not even a
        // single vertex fits.
        EXPECT_EQ(gfx::get_avail_transient_vertex_buffer(1, textured), 0u);
        // Each frame starts with the whole memory free again.
        gfx::frame();
        // After the frame the whole memory counts again, divided by the 12-byte stride.
        EXPECT_EQ(gfx::get_avail_transient_vertex_buffer(UINT32_MAX, position), gfx::k_transient_vertex_bytes / 12);
    });
}

TEST_F(DrawTest, ResourcesDestroyedAfterTheirDrawWasSubmittedStillDraw) {
    target(16, 16);
    const SampledQuad quad = sampled_quad();
    on_gl([&] {
        // The draw is queued before any destroy call, so the frame must still use all four
        // resources.
        submit_quad(quad);
        gfx::destroy(quad.texture);
        gfx::destroy(quad.vb);
        gfx::destroy(quad.ib);
        gfx::destroy(quad.program);
        gfx::frame();
        // After the frame that drew it, the destroyed texture no longer has a GL name.
        EXPECT_EQ(gfx::get_internal(quad.texture), 0u);
    });
    expect_checker(read_colour(16, 16));
}

TEST_F(DrawTest, InvalidAndDestroyedHandlesChangeNothing) {
    target(16, 16);
    const SampledQuad quad = sampled_quad();
    gfx::TextureHandle gone = checker();
    gfx::DynamicVertexBufferHandle gone_buffer =
        gfx::create_dynamic_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
    // The fixture's frame creates gone and gone_buffer, so the destroy calls below act on
    // resources that really exist.
    frame();
    gfx::destroy(gone);
    gfx::destroy(gone_buffer);
    // 64 bytes of 0xFF: a full 4×4 RGBA8 update, the size of the checker, which would visibly
    // change it if it reached the checker texture.
    const std::vector<uint8_t> red(16 * 4, 0xFF);
    on_gl([&] {
        // Every call below names an invalid or destroyed handle.
        gfx::destroy(gfx::TextureHandle{});
        gfx::destroy(gfx::ProgramHandle{});
        gfx::destroy(gfx::UniformHandle{});
        gfx::destroy(gfx::FrameBufferHandle{});
        // A second destroy of the same handle.
        gfx::destroy(gone);
        gfx::update_texture_2d(gone, 0, 0, 0, 0, 4, 4, gfx::copy(red.data(), uint32_t(red.size())));
        gfx::update_texture_2d(gfx::TextureHandle{}, 0, 0, 0, 0, 4, 4, gfx::copy(red.data(), uint32_t(red.size())));
        gfx::update(gone_buffer, 0, gfx::copy(k_quad, sizeof(k_quad)));
        gfx::set_uniform(gfx::UniformHandle{}, red.data());
        gfx::set_texture(1, quad.sampler, gone);
        gfx::set_texture(2, gfx::UniformHandle{}, quad.texture);
        gfx::set_vertex_buffer(1, gone_buffer);
        // The one valid draw, queued amid the bad calls; the checker must still come out
        // unchanged.
        submit_quad(quad);
        gfx::submit(0, gfx::ProgramHandle{});
        gfx::frame();
    });
    expect_checker(read_colour(16, 16));
}

TEST_F(DrawTest, UniformTakesNoMoreVectorsThanCreatedAndKeepsThem) {
    target(1, 1);
    // The shader declares 16 vectors; the uniform is created with 12.
    gfx::ProgramHandle program = make_program(R"(#version 300 es
precision highp float;
uniform vec4 u_lightDir[16];
out vec4 o_color;
void main() { vec4 sum = vec4(0.0); for (int i = 0; i < 16; ++i) sum += u_lightDir[i]; o_color = sum / 4096.0; }
)");
    // Created with 12 vectors, so at most 12 of any value set on it reach the program.
    gfx::UniformHandle light = gfx::create_uniform("u_lightDir", gfx::UniformType::Vec4, 12);
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
    std::vector<float> values(16 * 4);
    // Each float is distinct, 1 to 64, so any element that lands in the wrong slot shows; the 48th
    // float, vector 11's w, is 48.
    for (size_t i = 0; i < values.size(); ++i) values[i] = float(i + 1);
    auto draw = [&] {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
        gfx::submit(0, program);
        gfx::frame();
    };
    auto read_back = [&] {
        // Filled with -1 so that an element that was never read back cannot pass as 0.
        std::vector<float> landed(16 * 4, -1.0f);
        const GLuint name = GLuint(gfx::get_internal(program));
        for (int i = 0; i < 16; ++i) {
            const std::string element = "u_lightDir[" + std::to_string(i) + "]";
            // Each array element is read through its own location, since GL reports each one
            // separately.
            glGetUniformfv(name, glGetUniformLocation(name, element.c_str()), &landed[size_t(i) * 4]);
        }
        return landed;
    };
    on_gl([&] {
        // Sixteen vectors are passed; only the first 12 may land.
        gfx::set_uniform(light, values.data(), 16);
        draw();
        std::vector<float> expected(values.begin(), values.begin() + 48);
        // Elements 12 to 15 are expected to stay 0, the value GL gives uniforms at link time.
        expected.resize(64, 0.0f);
        EXPECT_EQ(read_back(), expected);
        // A later draw without a new value keeps the stored one.
        draw();
        EXPECT_EQ(read_back(), expected);
    });
}

TEST_F(DrawTest, EachDrawSeesTheUniformAsSubmittedWhateverOrderViewsRunIn) {
    // Views 0 and 1 draw the left and right pixel of one target; view 1 is submitted first.
    target(2, 1);
    // View 1 gets a frame buffer made from colour, so both views write into the one 2×1 target.
    gfx::FrameBufferHandle fb = gfx::create_frame_buffer(1, &colour, false);
    gfx::set_view_frame_buffer(1, fb);
    // No clear flags for view 0, so a pixel it does not draw keeps what it held from the frame
    // before.
    gfx::set_view_clear(0, 0);
    // Each view's rect is one pixel: view 0 at x = 0 and view 1 at x = 1.
    gfx::set_view_rect(0, 0, 0, 1, 1);
    gfx::set_view_rect(1, 1, 0, 1, 1);
    gfx::ProgramHandle program = make_program(R"(#version 300 es
precision highp float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)");
    gfx::UniformHandle color = gfx::create_uniform("u_color", gfx::UniformType::Vec4);
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    auto draw = [&](gfx::ViewId view, const float* value) {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
        // With a null value no uniform is set, so the draw uses whatever value the uniform holds
        // at that point.
        if (value) gfx::set_uniform(color, value);
        gfx::submit(view, program);
    };
    on_gl([&] {
        // Red is submitted to view 1 before green to view 0; each draw must still get the value
        // set for it, whichever view runs first.
        draw(1, red);
        draw(0, green);
        gfx::frame();
    });
    // Left pixel green from view 0, right pixel red from view 1.
    EXPECT_EQ(read_colour(2, 1), (std::vector<uint8_t>{0, 255, 0, 255, 255, 0, 0, 255}));
    // The next frame keeps the value set last: green, on both pixels.
    on_gl([&] {
        // Only view 1 draws, with no new value; the uniform still holds green, and the left pixel
        // keeps last frame's green because view 0 neither clears nor draws.
        draw(1, nullptr);
        gfx::frame();
    });
    EXPECT_EQ(read_colour(2, 1), (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255}));
}

TEST_F(DrawTest, ModelViewAndProjectionPlaceTheDraw) {
    target(4, 1);
    gfx::ProgramHandle program = make_program(
        "#version 300 es\nprecision highp float;\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n");
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
    // Column-major: the model halves the quad into x -1 .. 0, the view moves it right by 1 and
    // the projection halves x again, leaving x 0 .. 0.5 of -1 .. 1 covered: pixel 2 of 4.
    const float model[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f, 0, 0, 1};
    const float projection[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The view transform is set once for view 0, outside the render thread; the model transform is
    // set per draw.
    gfx::set_view_transform(0, view, projection);
    on_gl([&] {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_transform(model);
        gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
        gfx::submit(0, program);
        gfx::frame();
    });
    std::vector<uint8_t> expected = solid(4, 0, 0, 0, 255);
    // Bytes 8 to 11 are pixel 2, the only one the moved quad covers.
    std::fill_n(expected.begin() + 8, 4, 255);
    EXPECT_EQ(read_colour(4, 1), expected);
}

// A program's samplers of other types that this draw leaves without a texture must not share a
// unit with the sampler it binds: GL refuses such a draw.
TEST_F(DrawTest, SamplersLeftWithoutTextureDoNotStopTheDraw) {
    target(16, 16);
    // The sampled quad's own program is replaced below with one that declares several sampler
    // types.
    SampledQuad quad = sampled_quad();
    // s_cube and s_shadow are registered samplers; s_unregistered in the shader has no uniform
    // made for it.
    gfx::UniformHandle cube = gfx::create_uniform("s_cube", gfx::UniformType::Sampler);
    gfx::UniformHandle shadow = gfx::create_uniform("s_shadow", gfx::UniformType::Sampler);
    // u_gate is never set, so it keeps its link-time 0 and only s_tex's sample reaches the colour.
    quad.program = make_program(R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D s_tex;
uniform samplerCube s_cube;
uniform highp sampler2DShadow s_shadow;
uniform samplerCube s_unregistered;
uniform vec4 u_gate;
out vec4 o_color;
void main() {
    o_color = texture(s_tex, v_uv);
    if (u_gate.x > 0.5) o_color += texture(s_cube, vec3(v_uv, 1.0)) + texture(s_unregistered, vec3(1.0))
                                   + vec4(texture(s_shadow, vec3(v_uv, 0.5)));
}
)");
    GLenum error = GL_NO_ERROR;
    on_gl([&] {
        submit_quad(quad);
        gfx::frame();
        // Read straight after the frame, so an error raised by the draw is still pending.
        error = glGetError();
    });
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    expect_checker(read_colour(16, 16));
    // The extra sampler uniforms are destroyed once the draw has run.
    gfx::destroy(cube);
    gfx::destroy(shadow);
}

TEST_F(DrawTest, RepeatedUniformNameSharesOneCountedHandle) {
    gfx::UniformHandle first = gfx::create_uniform("u_color", gfx::UniformType::Vec4, 1);
    // The same name returns the same handle, whatever vector count the second call asks for.
    gfx::UniformHandle second = gfx::create_uniform("u_color", gfx::UniformType::Vec4, 3);
    EXPECT_EQ(first.idx, second.idx);
    LogCapture log;
    for (const char* reserved : {"u_model", "u_modelView", "u_modelViewProj", "u_proj", "u_viewRect"}) {
        // Uniform names the layer fills for itself are refused with an invalid handle and a log
        // message.
        EXPECT_FALSE(gfx::is_valid(gfx::create_uniform(reserved, gfx::UniformType::Mat4))) << reserved;
    }
    EXPECT_TRUE(log.contains("the layer fills this uniform"));
    // The first destroy drops one count; the name stays usable until the last.
    gfx::destroy(first);
    EXPECT_EQ(gfx::create_uniform("u_color", gfx::UniformType::Vec4).idx, first.idx);
    gfx::destroy(first);
    gfx::destroy(first);
    // Once the count is 0 and a frame has passed, a new create of the name gets a different index.
    frame();
    EXPECT_NE(gfx::create_uniform("u_color", gfx::UniformType::Vec4).idx, first.idx);
}

}  // namespace
}  // namespace ae::test

// What a frame does beyond drawing views: the last-draw copy, transform feedback, frames that
// draw nothing, skipped shaders, multisampling, flushes from the IO thread and the GL objects held.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "back_buffer_fixture.h"
#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"

namespace ae::test {
namespace {

using FrameTest = BackBufferTest;

TEST_F(FrameTest, BlendReadingDrawsCopyTheTargetIntoTheLastDrawBufferFirst) {
    // View 1 draws red, then green marked as reading what was drawn before it.
    enum Target { None, Other, Same };
    // One case per place view 1 draws into, with the expected number of last-draw copies and
    // colour.
    struct Case {
        const char* name;
        Target target;
        uint32_t copies;
        std::vector<uint8_t> last_draw;  // the last-draw texture's centre afterwards
    };
    const Case cases[] = {
        {"no target", None, 0, {0, 0, 0, 255}},
        {"another target", Other, 1, {255, 0, 0, 255}},
        {"the target drawn into", Same, 0, {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last-draw target starts black; view 0 clears it.
        gfx::FrameBufferHandle last = target(k_size, k_size, gfx::TextureFormat::RGBA8, 0);
        gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x000000ff);
        // Only the Same case makes view 1 draw into the last-draw target itself; the others draw
        // into the default frame buffer.
        gfx::set_view_frame_buffer(1, c.target == Same ? last : gfx::FrameBufferHandle{});
        // None turns the last-draw target off; Other and Same both set it.
        gfx::set_last_draw_frame_buffer(c.target == None ? gfx::FrameBufferHandle{} : last);
        const uint32_t before = gfx::get_stats().last_draw_copies;
        on_gl([&] {
            // touch makes view 0 run its clear although it has no draws, so the last-draw target
            // starts black.
            gfx::touch(0);
            draw_quad(1, k_red, 0xF);
            // The green draw adds onto what is already there and is marked as reading what was
            // drawn before it.
            draw_quad(1, k_green, 0xF | gfx::STATE_BLEND_INDEPENDENT | gfx::STATE_BLEND_ADD);
            gfx::frame();
        });
        // Other needs exactly one copy of the red into the last-draw target before green; Same
        // draws into that target already, so no copy is made, and red plus green gives yellow
        // there.
        EXPECT_EQ(gfx::get_stats().last_draw_copies - before, c.copies);
        EXPECT_EQ(pixel(read_colour(k_size, k_size), k_size, 8, 8), c.last_draw);
        // Turned off again so the next case, and later tests, start without a last-draw target.
        gfx::set_last_draw_frame_buffer(gfx::FrameBufferHandle{});
        gfx::destroy(last);
    }
}

// Position plus 15 morph targets weighted by u_morphTargetWeights, written back as the position.
std::string morph_vertex_shader() {
    // Four vec4 weights hold 16 slots, of which the 15 targets use the first 15.
    std::string code = "#version 300 es\nin vec3 a_position;\nuniform vec4 u_morphTargetWeights[4];\n"
                       "out vec3 v_transformFeedbackOut;\n";
    std::string sum = "    vec3 p = a_position;\n";
    for (int i = 0; i < 15; ++i) {
        code += "in vec3 a_morphtarget" + std::to_string(i) + ";\n";
        // Target i uses vector i / 4, component i % 4: target 5 reads u_morphTargetWeights[1].y;
        // the char from "xyzw" appends because the left side is already a std::string.
        sum += "    p += u_morphTargetWeights[" + std::to_string(i / 4) + "]." + "xyzw"[i % 4] + " * a_morphtarget" +
               std::to_string(i) + ";\n";
    }
    return code + "void main() {\n" + sum + "    v_transformFeedbackOut = p;\n    gl_Position = vec4(p, 1.0);\n}\n";
}

std::vector<float> read_buffer(GLuint buffer, size_t floats) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Maps the first floats * 4 bytes for reading; the buffer bound must be at least that large.
    const auto* data = static_cast<const float*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT));
    // The values are copied out before the unmap, after which the mapped pointer is no longer
    // usable.
    std::vector<float> values(data, data + floats);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return values;
}

TEST_F(FrameTest, FeedbackWritesMorphedPositionsThroughChainedBatches) {
    LogCapture log;
    gfx::ProgramHandle morph = make_program("#version 300 es\nprecision highp float;\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n",
                                            morph_vertex_shader());
    gfx::VertexLayout position;
    position.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    const float positions[] = {1, 2, 3, 2, 4, 6};
    gfx::VertexBufferHandle base = gfx::create_vertex_buffer(gfx::copy(positions, sizeof(positions)), position);
    std::vector<gfx::VertexBufferHandle> targets;
    float weights[16] = {};
    float expected[6];
    std::copy(positions, positions + 6, expected);
    for (int i = 0; i < 15; ++i) {
        // Weights run 1/16 to 15/16; the 16th slot stays 0.
        weights[i] = float(i + 1) / 16.0f;
        const float target_values[] = {float(i), float(-i), 0.5f, float(i), float(-i), 1.0f};
        // expected is each position plus the sum of every target times its weight, the result of
        // one batch.
        for (int k = 0; k < 6; ++k) expected[k] += weights[i] * target_values[k];
        gfx::VertexLayout layout;
        // The morph-target attributes are consecutive, so MorphTarget0 + i names target i.
        layout.begin().add(gfx::Attrib::Enum(gfx::Attrib::MorphTarget0 + i), 3, gfx::AttribType::Float).end();
        targets.push_back(gfx::create_vertex_buffer(gfx::copy(target_values, sizeof(target_values)), layout));
    }
    gfx::UniformHandle weight_uniform = gfx::create_uniform("u_morphTargetWeights", gfx::UniformType::Vec4, 4);
    auto output = [&](uint32_t vertices) {
        // Three floats, 12 bytes, a vertex, zeroed so an output the draw never writes reads back
        // as 0.
        const gfx::Memory* zeros = gfx::alloc(vertices * 12);
        std::memset(zeros->data, 0, zeros->size);
        return gfx::create_dynamic_vertex_buffer(zeros, position);
    };
    gfx::DynamicVertexBufferHandle first = output(2);
    gfx::DynamicVertexBufferHandle second = output(2);
    // One vertex of room for a two-vertex draw: this output is too small and its batch is refused.
    gfx::DynamicVertexBufferHandle short_output = output(1);
    // input can be a static or dynamic buffer handle; stream 0 is the base and streams 1 to 15
    // carry the 15 targets.
    auto batch = [&](auto input, gfx::DynamicVertexBufferHandle out) {
        gfx::set_vertex_buffer(0, input);
        for (uint8_t i = 0; i < 15; ++i) gfx::set_vertex_buffer(uint8_t(1 + i), targets[i]);
        gfx::set_uniform(weight_uniform, weights, 4);
        gfx::set_compute_vertex_buffer(0, out, gfx::Access::Write);
        gfx::submit(0, morph);
    };
    std::vector<float> chained, refused;
    on_gl([&] {
        batch(base, first);
        // Reads the first batch's output as its base, so second = expected + (expected -
        // positions) = 2 * expected - positions.
        batch(first, second);
        batch(base, short_output);
        gfx::frame();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Read on the GL thread after the frame, through each buffer's GL name.
        chained = read_buffer(GLuint(gfx::get_internal(second)), 6);
        refused = read_buffer(GLuint(gfx::get_internal(short_output)), 3);
    });
    for (int k = 0; k < 6; ++k) {
        // The second batch adds the weighted targets to the first batch's output once more.
        EXPECT_FLOAT_EQ(chained[k], 2 * expected[k] - positions[k]) << k;
    }
    // The refused batch leaves its output at its zeroed start and is logged once.
    EXPECT_EQ(refused, std::vector<float>(3, 0.0f));
    EXPECT_EQ(log.matching("feedback draw refused").size(), 1u);
    // Nothing was rasterised into the back buffer.
    EXPECT_EQ(read_back_buffer(), solid(256, 0, 0, 0, 0));
}

TEST_F(FrameTest, FlushWithoutSubmitMakesResourcesAndDropsTheDraws) {
    gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x0000ffff);
    const uint8_t texel[4] = {1, 2, 3, 4};
    gfx::TextureHandle texture = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0, gfx::copy(texel, 4));
    uintptr_t name = 0;
    on_gl([&] {
        draw_quad(0, k_red, 0xF);
        // Flushes queued resource creation without running the queued draw.
        gfx::flush_without_submit();
        name = gfx::get_internal(texture);
    });
    EXPECT_NE(name, 0u);
    // Nothing reached the back buffer, not even view 0's clear.
    EXPECT_EQ(read_back_buffer(), solid(256, 0, 0, 0, 0));
    // The dropped draw does not come back; the next frame's own draw lands.
    on_gl([] { gfx::frame(); });
    // The frame after the flush neither replays the dropped draw nor shows the clear.
    EXPECT_EQ(read_back_buffer(), solid(256, 0, 0, 0, 0));
    on_gl([&] {
        draw_quad(0, k_red, 0xF);
        gfx::frame();
    });
    EXPECT_EQ(read_back_buffer(), solid(256, 255, 0, 0, 255));
}

TEST_F(FrameTest, SkippedShadersReleaseTheirBlobAndMakeNoGlShader) {
    frame();
    const uint32_t objects = gfx::get_stats().gl_objects;
    // Static because the release callback is a captureless lambda and can reach only a variable it
    // does not have to capture.
    static std::atomic<int> releases;
    releases = 0;
    gfx::set_skip_shader_creation(true);
    const std::vector<uint8_t> blob = shader_blob('V', 0x1234, k_plain_vs);
    gfx::ShaderHandle shader = gfx::create_shader(
        gfx::make_ref(blob.data(), uint32_t(blob.size()), [](void*, void*) { ++releases; }));
    ASSERT_TRUE(gfx::is_valid(shader));
    // The frame processes the creation: the blob is released once and no GL object is added.
    frame();
    EXPECT_EQ(releases.load(), 1);
    EXPECT_EQ(gfx::get_stats().gl_objects, objects);
    gfx::set_skip_shader_creation(false);
    gfx::destroy(shader);
    gfx::ShaderHandle made = make_shader('V', k_plain_vs);
    frame();
    // A shader made with skipping turned off adds exactly one GL object.
    EXPECT_EQ(gfx::get_stats().gl_objects, objects + 1);
    gfx::destroy(made);
}

TEST_F(FrameTest, MultisamplingSoftensEdgesOfTheBackBuffer) {
    const float triangle[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    gfx::VertexLayout layout;
    layout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(triangle, sizeof(triangle)), layout);
    gfx::set_view_clear(0, gfx::CLEAR_COLOR, 0x000000ff);
    // Turning multisampling on and off again checks both directions of the reset.
    for (uint32_t flags : {gfx::RESET_NONE, gfx::RESET_MSAA_X4, gfx::RESET_NONE}) {
        SCOPED_TRACE(flags);
        gfx::reset(k_size, k_size, flags);
        on_gl([&] {
            gfx::set_vertex_buffer(0, vb);
            gfx::set_uniform(colour_uniform, k_red);
            gfx::set_state(0xF);
            gfx::submit(0, program);
            gfx::frame();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        });
        const std::vector<uint8_t> pixels = read_back_buffer();
        int partial = 0, full = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Red strictly between 0 and 255 only occurs where coverage was blended along the
            // triangle's edge.
            partial += pixels[i] > 0 && pixels[i] < 255;
            full += pixels[i] == 255;
        }
        EXPECT_EQ(partial > 0, flags != gfx::RESET_NONE);
        // The triangle covers roughly half the target, so many pixels must still be fully red in
        // every mode.
        EXPECT_GT(full, 100);
    }
}

TEST_F(FrameTest, TexturesMadeAndFlushedOnTheIoThreadDrawRightBesideRenderFrames) {
    constexpr int k_rounds = 200;
    gfx::ProgramHandle sample = make_program(k_sample_fs);
    gfx::UniformHandle sampler = gfx::create_uniform("s_tex", gfx::UniformType::Sampler);
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    std::mutex made_mutex;
    std::deque<gfx::TextureHandle> made;
    std::atomic<bool> io_error{false};
    std::thread io([&] {
        for (int i = 0; i < k_rounds; ++i) {
            // Each round runs on the IO context: it creates a 1×1 texture coloured by the round,
            // flushes so its GL object is made there, notes any GL error and hands the handle
            // over.
            dispatcher->run_sync([&] {
                const uint8_t texel[4] = {uint8_t(i), uint8_t(255 - i), 7, 255};
                gfx::TextureHandle texture =
                    gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0x140, gfx::copy(texel, 4));
                gfx::flush_without_submit();
                io_error = io_error || glGetError() != GL_NO_ERROR;
                std::lock_guard<std::mutex> lock(made_mutex);
                made.push_back(texture);
            }, CONTEXT_IO);
        }
    });
    for (int i = 0; i < k_rounds; ++i) {
        gfx::TextureHandle texture;
        // Spins until the IO thread has produced the next texture; the deque keeps the order, so
        // round i draws texture i.
        while (!gfx::is_valid(texture)) {
            std::lock_guard<std::mutex> lock(made_mutex);
            if (!made.empty()) {
                texture = made.front();
                made.pop_front();
            }
        }
        std::vector<uint8_t> pixels;
        on_gl([&] {
            // The layer's frame mutex is held from the first set call through the frame and the
            // readback.
            std::lock_guard<std::recursive_mutex> frame_lock(gfx::frame_mutex());
            gfx::set_vertex_buffer(0, quad);
            gfx::set_index_buffer(quad_indices);
            gfx::set_texture(0, sampler, texture);
            gfx::set_state(0xF);
            gfx::submit(0, sample);
            // Destroyed right after its draw was queued; the draw must still show this round's
            // colour.
            gfx::destroy(texture);
            gfx::frame();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            pixels = read_pixels_of(back_frame_buffer);
        });
        // uint8_t(i) stays exact because i stays below 200.
        ASSERT_EQ(pixel(pixels, k_size, 5, 5), (std::vector<uint8_t>{uint8_t(i), uint8_t(255 - i), 7, 255})) << i;
    }
    io.join();
    EXPECT_FALSE(io_error.load());
}

TEST_F(FrameTest, ThousandFramesOfChangingResourcesHoldAFlatObjectCount) {
    gfx::VertexLayout layout;
    layout.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    const float triangle[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    gfx::DynamicVertexBufferHandle dynamic = gfx::create_dynamic_vertex_buffer(gfx::copy(triangle, sizeof(triangle)), layout);
    uint32_t settled = 0;
    GLuint names[3] = {};
    on_gl([&] {
        // Every frame updates the dynamic buffer, fills a transient one and makes and destroys a
        // render-target frame buffer, so leaked GL objects would pile up.
        for (int i = 0; i < 1000; ++i) {
            gfx::update(dynamic, 0, gfx::copy(triangle, sizeof(triangle)));
            gfx::TransientVertexBuffer tvb;
            gfx::alloc_transient_vertex_buffer(&tvb, 3, layout);
            std::memcpy(tvb.data, triangle, sizeof(triangle));
            gfx::TextureHandle texture = gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::RGBA8, gfx::TEXTURE_RT);
            gfx::FrameBufferHandle fb = gfx::create_frame_buffer(1, &texture, true);
            gfx::set_view_frame_buffer(2, fb);
            gfx::set_vertex_buffer(0, &tvb);
            gfx::set_uniform(colour_uniform, k_red);
            gfx::submit(2, program);
            gfx::set_vertex_buffer(0, dynamic);
            gfx::submit(0, program);
            gfx::destroy(fb);
            gfx::frame();
            // The count at frame 10, once the objects used every frame exist, is the level it must
            // keep to the end.
            if (i == 10) settled = gfx::get_stats().gl_objects;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        gfx::frame();
        // GL names captured now so that after shutdown they can be checked as no longer existing.
        names[0] = GLuint(gfx::get_internal(dynamic));
        names[1] = GLuint(gfx::get_internal(program));
        names[2] = GLuint(gfx::get_internal(colour));
    });
    EXPECT_EQ(gfx::get_stats().gl_objects, settled);
    on_gl([&] {
        // Shutdown must delete every GL object the layer holds; init restores the layer for the
        // fixture's teardown.
        gfx::shutdown();
        EXPECT_FALSE(glIsBuffer(names[0]));
        EXPECT_FALSE(glIsProgram(names[1]));
        EXPECT_EQ(gfx::get_stats().gl_objects, 0u);
        gfx::init();
    });
}

}  // namespace
}  // namespace ae::test

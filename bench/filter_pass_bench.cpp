// One filter pass at 1280x720 (graph step, pooled output and framebuffer, property upload, draw)
// against a bare GL draw of the same quad with the same shader into a fixed framebuffer. Each
// iteration ends with glFinish so the GPU work is inside the timing. The filter benchmark also
// reports its time as a ratio to the bare draw measured right after it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_textures.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Maps the quad through mvp_matrix and passes the first two texture coordinates on.
const char* const kVertex =
    "attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; varying vec2 v_tex_coord; "
    "void main() { gl_Position = mvp_matrix * position; v_tex_coord = tex_coord.xy; }";
// Samples color_map and scales it by intensity. The filter and BareQuad both use this string, so
// both do the same fragment work.
const char* const kFragment =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; uniform float intensity; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord) * intensity; }";

using ae::bench::render_context;

// Returns a pooled 1280x720 texture with every RGBA byte set to 128. The caller gives it back with
// release(false).
ae::TextureObject* input_texture() {
    ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
    auto* texture = render_context()->get_texture_pool()->fetch_object(kWidth, kHeight, &attributes);
    std::vector<unsigned char> pixels(kWidth * kHeight * 4, 128);
    texture->upload_pixels(pixels.data());
    texture->get_texture();
    return texture;
}

// The bare draw: its own program, texture, framebuffer and buffers, made once.
class BareQuad {
public:
    // Must run on the render thread with its GL context current. The output texture has no initial
    // pixels and becomes the framebuffer's only colour attachment.
    BareQuad() : _program(ae::GLProgram::create_by_shader_string(kVertex, kFragment)), _input(input_texture()) {
        glGenTextures(1, &_output);
        glBindTexture(GL_TEXTURE_2D, _output);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _output, 0);
        _buffer = ae::bench::make_quad_buffer();
    }
    ~BareQuad() {
        glDeleteBuffers(1, &_buffer);
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_output);
        _input->release(false);
        delete _program;
    }
    // Rebinds the framebuffer, program, texture and uniforms on every call, as a filter pass
    // would. glFinish keeps each draw's GPU work inside the timing.
    void draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(_program->get_program_id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _input->get_texture());
        glUniform1i(_program->get_uniform_location("color_map"), 0);
        glUniform1f(_program->get_uniform_location("intensity"), 0.5f);
        // With an identity mvp the quad's positions reach the viewport unchanged.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(_program->get_uniform_location("mvp_matrix"), 1, GL_FALSE, identity);
        ae::bench::draw_quad(_program, _buffer);
        glFinish();
    }

private:
    ae::GLProgram* _program;
    ae::TextureObject* _input;
    GLuint _output = 0;
    GLuint _framebuffer = 0;
    GLuint _buffer = 0;
};

void BM_FilterPass(benchmark::State& state) {
    render_context()->run_sync([&] {
        // intensity is registered as 0.5 to match the uniform BareQuad sets.
        ae::Filter* filter = ae::Filter::create_with_fragment_shader_string(kFragment, 1);
        filter->register_property("intensity", 0.5f, "", nullptr);
        auto* sink = new ae::Target(1);
        filter->add_target(sink);
        // Frames flow input source to filter to sink; proceed pushes one frame along this chain.
        ae::Source input;
        input.add_target(filter);
        ae::TextureObject* texture = input_texture();
        input.set_texture_object(texture, ae::ROTATION_NONE);
        long long pts = 0;
        const auto started = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // pts counts the frames, so the bare loop below repeats the same number.
            input.proceed(true, ++pts);
            glFinish();
        }
        const double filter_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        {
            BareQuad bare;
            bare.draw();  // warm-up, as the filter's first frames were
            const auto bare_started = std::chrono::steady_clock::now();
            // If the filter loop ran 100 frames, pts is 100 and the bare quad is drawn 100 more
            // times after the warm-up.
            for (long long i = 0; i < pts; ++i) bare.draw();
            const double bare_seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_started).count();
            // Set to 0 when no bare time was measured, so the division never runs.
            state.counters["ratio_to_bare"] = bare_seconds > 0 ? filter_seconds / bare_seconds : 0;
        }
        // Targets are detached before the textures, filter and sink are released. Both pools are
        // then emptied so later benchmarks start without these cached objects.
        input.remove_all_targets();
        input.release_texture_object(false);
        texture->release(false);
        filter->release();
        sink->release();
        render_context()->get_texture_pool()->purge_cache();
        render_context()->get_framebuffer_pool()->purge_cache();
    });
}
BENCHMARK(BM_FilterPass)->Unit(benchmark::kMillisecond);

// Times the bare draw alone, without a filter run before it.
void BM_BareQuadDraw(benchmark::State& state) {
    render_context()->run_sync([&] {
        BareQuad bare;
        for (auto _ : state) bare.draw();
    });
}
BENCHMARK(BM_BareQuadDraw)->Unit(benchmark::kMillisecond);

}  // namespace

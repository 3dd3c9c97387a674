// The Gaussian blur group at 1280x720 against a bare two-pass 9-tap blur, and a planar YUV
// read-back of a 720x1280 frame against a bare RGBA glReadPixels of the same frame. Each
// iteration ends with the GPU work done (glFinish, or the read itself); each engine benchmark
// reports its time as a ratio to its bare twin measured right after it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bench_canvas.h"
#include "bench_textures.h"
#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/pixel_read_target.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/pixel_readers.h"
#include "engine/log/str_format.h"

namespace {

using ae::bench::Canvas;
using ae::bench::render_context;
using ae::bench::run_behind_source;
using ae::bench::seconds_of;

// Two passes of a plain 9-tap kernel, one sample per tap.
class BareBlur {
public:
    BareBlur(int width, int height) : _width(width), _height(height), _input(ae::bench::make_grey_texture(width, height)),
                                      _middle(width, height), _output(width, height) {
        std::string fragment =
            "precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
            "uniform highp vec2 step; void main() { vec4 sum = vec4(0.0); ";
        const float weights[5] = {0.2041636f, 0.1801738f, 0.1238315f, 0.0662822f, 0.0276306f};
        for (int i = -4; i <= 4; ++i) {
            fragment += ae::str_format("sum += texture2D(color_map, v_tex_coord + step * %d.0) * %f; ", i,
                                       static_cast<double>(weights[i < 0 ? -i : i]));
        }
        fragment += "gl_FragColor = sum; }";
        _program = ae::GLProgram::create_by_shader_string(
            "attribute vec4 position; attribute vec4 tex_coord; varying vec2 v_tex_coord; "
            "void main() { gl_Position = position; v_tex_coord = tex_coord.xy; }",
            fragment);
        _buffer = ae::bench::make_quad_buffer();
    }
    ~BareBlur() {
        glDeleteBuffers(1, &_buffer);
        _input->release(false);
        delete _program;
    }
    void run() {
        pass(_input->get_texture(), _middle.framebuffer, 1.0f / _width, 0.0f);
        pass(_middle.texture, _output.framebuffer, 0.0f, 1.0f / _height);
        glFinish();
    }

private:
    void pass(GLuint source, GLuint framebuffer, float step_x, float step_y) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, _width, _height);
        glUseProgram(_program->get_program_id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(_program->get_uniform_location("color_map"), 0);
        glUniform2f(_program->get_uniform_location("step"), step_x, step_y);
        ae::bench::draw_quad(_program, _buffer);
    }

    int _width;
    int _height;
    ae::TextureObject* _input;
    Canvas _middle;
    Canvas _output;
    ae::GLProgram* _program = nullptr;
    GLuint _buffer = 0;
};

void purge_pools() {
    render_context()->get_texture_pool()->purge_cache();
    render_context()->get_framebuffer_pool()->purge_cache();
    render_context()->get_pixel_pool()->purge_cache();
}

void BM_BlurGroup(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::GaussianBlurFilter* group = ae::GaussianBlurFilter::create(4, 2.0f);
        auto* sink = new ae::Target(1);
        group->add_target(sink);
        long long frames = 0;
        const double seconds = run_behind_source(state, group, 1280, 720, frames);
        {
            BareBlur bare(1280, 720);
            const double bare_seconds = seconds_of(frames, [&] { bare.run(); });
            state.counters["ratio_to_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
        }
        group->remove_all_targets();
        group->release();
        sink->release();
        purge_pools();
    });
}
BENCHMARK(BM_BlurGroup)->Unit(benchmark::kMillisecond);

void BM_BareTwoPassBlur(benchmark::State& state) {
    render_context()->run_sync([&] {
        BareBlur bare(1280, 720);
        for (auto _ : state) bare.run();
    });
}
BENCHMARK(BM_BareTwoPassBlur)->Unit(benchmark::kMillisecond);

class Discard : public ae::OnPixelReadFinishCallback {
public:
    bool on_pixel_read_finished(ae::PixelInfo*) override { return true; }
};

void bare_read(ae::TextureObject* texture, std::vector<unsigned char>& pixels) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, texture->_width, texture->_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void BM_PlanarYuvReadback(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::PixelInfo::Attributes attributes;
        attributes.pixel_format = 5;
        attributes.texture_type = 1;
        auto* request = new ae::PixelInfo(720, 1280, &attributes);
        Discard discard;
        ae::BasePixelReader* reader = ae::make_pixel_reader(request, &discard);
        long long frames = 0;
        const double seconds = run_behind_source(state, reader, 720, 1280, frames);
        {
            ae::TextureObject* frame = ae::bench::make_grey_texture(720, 1280);
            Canvas canvas(720, 1280);
            glBindFramebuffer(GL_FRAMEBUFFER, canvas.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame->get_texture(), 0);
            std::vector<unsigned char> pixels(720 * 1280 * 4);
            const double bare_seconds = seconds_of(frames, [&] { bare_read(frame, pixels); });
            state.counters["ratio_to_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
            frame->release(false);
        }
        reader->release();
        request->release();
        purge_pools();
    });
}
BENCHMARK(BM_PlanarYuvReadback)->Unit(benchmark::kMillisecond);

void BM_BareRgbaReadPixels(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::TextureObject* frame = ae::bench::make_grey_texture(720, 1280);
        {
            Canvas canvas(720, 1280);
            glBindFramebuffer(GL_FRAMEBUFFER, canvas.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame->get_texture(), 0);
            std::vector<unsigned char> pixels(720 * 1280 * 4);
            for (auto _ : state) bare_read(frame, pixels);
        }
        frame->release(false);
        purge_pools();
    });
}
BENCHMARK(BM_BareRgbaReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace

// What the GL benchmarks that time a filter behind a source share: a framebuffer with its texture
// for the bare twins to draw into, a chain of bare copy passes, a timed loop, and a filter run
// behind a grey frame.
#pragma once

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "bench_textures.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/source.h"
#include "engine/gl_objects/gl_program.h"

namespace ae::bench {

inline double seconds_of(long long count, const std::function<void()>& step) {
    step();  // warm-up, as the engine's first frames were
    const auto started = std::chrono::steady_clock::now();
    for (long long i = 0; i < count; ++i) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// A texture and a framebuffer drawing into it.
struct Canvas {
    Canvas(int width, int height) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~Canvas() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// Runs `target` behind a source holding a grey frame, `state`'s iterations, and returns seconds.
inline double run_behind_source(benchmark::State& state, ae::Target* target, int width, int height, long long& frames) {
    ae::Source input;
    input.add_target(target);
    ae::TextureObject* texture = ae::bench::make_grey_texture(width, height);
    input.set_texture_object(texture, ae::ROTATION_NONE);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input.proceed(true, ++frames);
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    input.remove_all_targets();
    input.release_texture_object(false);
    texture->release(false);
    return seconds;
}

// One plain sampled copy per stage, each from the previous canvas into one of its stage's size
// (the width and height over that stage's divisor), starting from a grey frame.
class BareCopyPasses {
public:
    BareCopyPasses(int width, int height, const std::vector<int>& divisors)
        : _input(make_grey_texture(width, height)) {
        _program = ae::GLProgram::create_by_shader_string(
            "attribute vec4 position; attribute vec4 tex_coord; varying vec2 v_tex_coord; "
            "void main() { gl_Position = position; v_tex_coord = tex_coord.xy; }",
            "precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
            "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }");
        _buffer = make_quad_buffer();
        for (int divisor : divisors) {
            _sizes.push_back({width / divisor, height / divisor});
            _canvases.push_back(std::make_unique<Canvas>(width / divisor, height / divisor));
        }
    }
    ~BareCopyPasses() {
        glDeleteBuffers(1, &_buffer);
        _input->release(false);
        delete _program;
    }
    void run() {
        GLuint source = _input->get_texture();
        glUseProgram(_program->get_program_id());
        glUniform1i(_program->get_uniform_location("color_map"), 0);
        for (size_t k = 0; k < _canvases.size(); ++k) {
            glBindFramebuffer(GL_FRAMEBUFFER, _canvases[k]->framebuffer);
            glViewport(0, 0, _sizes[k].first, _sizes[k].second);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source);
            draw_quad(_program, _buffer);
            source = _canvases[k]->texture;
        }
        glFinish();
    }

private:
    ae::TextureObject* _input;
    ae::GLProgram* _program = nullptr;
    GLuint _buffer = 0;
    std::vector<std::pair<int, int>> _sizes;
    std::vector<std::unique_ptr<Canvas>> _canvases;
};

// Runs `filter` into a sink behind a grey frame, `state`'s iterations, then as many runs of the bare
// copy passes at `divisors`, reports the filter's time over theirs as "ratio_to_bare" and releases
// the filter. Render thread only.
inline void time_filter_against_bare(benchmark::State& state, ae::Filter* filter, int width, int height,
                                     const std::vector<int>& divisors) {
    auto* sink = new ae::Target(1);
    filter->add_target(sink);
    long long frames = 0;
    const double seconds = run_behind_source(state, filter, width, height, frames);
    {
        BareCopyPasses bare(width, height, divisors);
        const double bare_seconds = seconds_of(frames, [&] { bare.run(); });
        state.counters["ratio_to_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
    }
    filter->remove_all_targets();
    filter->release();
    sink->release();
    purge_render_pools();
}

}  // namespace ae::bench

// What the GL benchmarks that time a filter behind a source share: a framebuffer with its texture
// for the bare twins to draw into, a timed loop, and a filter run behind a grey frame against the
// bare GL twin of its frame.
#pragma once

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "bench_textures.h"
#include "gl_frame_replay.h"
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

// Runs `target` behind a source holding a grey frame against the bare GL twin of its frame
// (time_against_bare, which `report_draws` is handed to). Render thread only.
inline void time_behind_source_against_bare(benchmark::State& state, ae::Target* target, int width, int height,
                                            bool report_draws = false) {
    ae::Source input;
    input.add_target(target);
    ae::TextureObject* texture = ae::bench::make_grey_texture(width, height);
    input.set_texture_object(texture, ae::ROTATION_NONE);
    long long pts = 0;
    time_against_bare(state, [&] {
        input.proceed(true, ++pts);
        glFinish();
    }, report_draws);
    input.remove_all_targets();
    input.release_texture_object(false);
    texture->release(false);
}

// Times `filter` into a sink behind a grey frame against its bare twin, then releases the filter.
// Render thread only.
inline void time_filter_against_bare(benchmark::State& state, ae::Filter* filter, int width, int height,
                                     bool report_draws = false) {
    auto* sink = new ae::Target(1);
    filter->add_target(sink);
    time_behind_source_against_bare(state, filter, width, height, report_draws);
    filter->remove_all_targets();
    filter->release();
    sink->release();
    purge_render_pools();
}

// Makes a filter with `make` on the render thread, sets it up with `set_up` and times it against
// its bare twin (time_filter_against_bare); skips the benchmark when `make` gives null.
template <typename Make, typename SetUp>
void time_new_filter_against_bare(benchmark::State& state, int width, int height, Make make, SetUp set_up,
                                  bool report_draws = false) {
    render_context()->run_sync([&] {
        auto* filter = make();
        if (!filter) {
            state.SkipWithError("the filter could not be built");
            return;
        }
        set_up(*filter);
        time_filter_against_bare(state, filter, width, height, report_draws);
    });
}

}  // namespace ae::bench

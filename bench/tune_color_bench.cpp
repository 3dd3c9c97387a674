// The tuning filter with haze on at 720x1280 against as many bare copy passes at the sizes its
// stages draw at: the grey, dark-channel, erode and guided stages at a quarter of the width and
// height, the two blur passes at a quarter of that, the merge and colour stages at full size.
// Each iteration ends with the GPU work done; the filter's time is reported as a ratio to the bare
// passes measured right after it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_canvas.h"
#include "bench_textures.h"
#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/img_quality/tune_color_filter.h"

namespace {

using ae::bench::Canvas;
using ae::bench::render_context;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// One plain sampled copy per stage, each from the previous canvas into one of its stage's size.
class BarePasses {
public:
    BarePasses() : _input(ae::bench::make_grey_texture(kWidth, kHeight)) {
        _program = ae::GLProgram::create_by_shader_string(
            "attribute vec4 position; attribute vec4 tex_coord; varying vec2 v_tex_coord; "
            "void main() { gl_Position = position; v_tex_coord = tex_coord.xy; }",
            "precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
            "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }");
        _buffer = ae::bench::make_quad_buffer();
        const int divisors[] = {4, 4, 4, 4, 16, 16, 1, 1};
        for (int divisor : divisors) {
            _sizes.push_back({kWidth / divisor, kHeight / divisor});
            _canvases.push_back(std::make_unique<Canvas>(kWidth / divisor, kHeight / divisor));
        }
    }
    ~BarePasses() {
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
            ae::bench::draw_quad(_program, _buffer);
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

void BM_TuneColorWithHaze(benchmark::State& state) {
    ae::AREngineConfigs::get_instance()->set_config_int(ae::CFG_FILTER_SKIN_TYPE, 2);
    render_context()->run_sync([&] {
        ae::TuneColorFilter* filter = ae::TuneColorFilter::create();
        if (!filter) {
            state.SkipWithError("the tuning filter could not be built");
            return;
        }
        ae::PropertyHelper* helper = filter->get_property_helper();
        helper->set_property("haze_atom", 0.8f);
        helper->set_property("intensity_saturation", 1.2f);
        helper->set_property("intensity_contrast", 1.1f);
        auto* sink = new ae::Target(1);
        filter->add_target(sink);
        long long frames = 0;
        const double seconds = ae::bench::run_behind_source(state, filter, kWidth, kHeight, frames);
        {
            BarePasses bare;
            const double bare_seconds = ae::bench::seconds_of(frames, [&] { bare.run(); });
            state.counters["ratio_to_bare"] = bare_seconds > 0 ? seconds / bare_seconds : 0;
        }
        filter->remove_all_targets();
        filter->release();
        sink->release();
        ae::bench::purge_render_pools();
    });
}
BENCHMARK(BM_TuneColorWithHaze)->Unit(benchmark::kMillisecond);

void BM_BareTuneColorPasses(benchmark::State& state) {
    render_context()->run_sync([&] {
        BarePasses bare;
        for (auto _ : state) bare.run();
    });
}
BENCHMARK(BM_BareTuneColorPasses)->Unit(benchmark::kMillisecond);

}  // namespace

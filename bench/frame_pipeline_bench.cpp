// One frame of the pipeline at 1280x720 (input source -> 3 filters -> texture target) beside the
// same four textured passes drawn by bare GL in one loop: the ratio is what the frame graph, the
// pools and the per-pass state changes cost on top of the drawing itself. Also reports how many
// pooled objects the steady state takes from the pools rather than making new ones.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_textures.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/filter_framework/target_texture.h"
#include "engine/gl_objects/texture_object.h"

namespace {

// Both sides work at 1280×720 RGBA, so each texture holds 1280 × 720 × 4 = 3,686,400 bytes.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFilters = 3;
constexpr int kPasses = kFilters + 1;  // the texture target draws once more

const char* const kVertex =
    "attribute vec4 position; attribute vec4 tex_coord; varying vec2 v_tex_coord; "
    "void main() { gl_Position = position; v_tex_coord = tex_coord.xy; }";
// The three filters and the bare passes both use this fragment shader, so every pass does the same
// sampling work on either side.
const char* const kCopy =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// The same passes with nothing but GL: fixed textures and framebuffers, one program.
struct BarePasses {
    BarePasses() {
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        glShaderSource(shaders[0], 1, &kVertex, nullptr);
        glShaderSource(shaders[1], 1, &kCopy, nullptr);
        program = glCreateProgram();
        for (GLuint shader : shaders) {
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        glLinkProgram(program);
        // The shaders are deleted right after linking; GL keeps them alive while they are attached
        // to the program.
        for (GLuint shader : shaders) glDeleteShader(shader);
        // Texture 0 is the input, and textures 1 to 4 are the outputs of passes 0 to 3, with one
        // framebuffer for each output.
        glGenTextures(kPasses + 1, textures);
        glGenFramebuffers(kPasses, framebuffers);
        // Only the input gets texels, the value 128 in every channel; the output textures are
        // allocated without data.
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 128);
        for (int i = 0; i <= kPasses; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         i == 0 ? pixels.data() : nullptr);
            if (i > 0) {
                // Framebuffer i−1 draws into texture i, so pass p samples texture p and writes
                // texture p+1, which chains the four passes.
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i - 1]);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
            }
        }
        // Unbinds the last framebuffer made, so GL work after construction is not drawn into it.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~BarePasses() {
        glDeleteFramebuffers(kPasses, framebuffers);
        glDeleteTextures(kPasses + 1, textures);
        glDeleteProgram(program);
    }
    void frame() {
        static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const float coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glUseProgram(program);
        // With no array buffer bound, the attribute pointers below are read as client memory
        // addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(static_cast<GLuint>(glGetAttribLocation(program, "position")), 2, GL_FLOAT, GL_FALSE, 0, quad);
        glVertexAttribPointer(static_cast<GLuint>(glGetAttribLocation(program, "tex_coord")), 2, GL_FLOAT, GL_FALSE, 0, coords);
        for (int pass = 0; pass < kPasses; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[pass]);
            glViewport(0, 0, kWidth, kHeight);
            glClear(GL_COLOR_BUFFER_BIT);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures[pass]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // glFinish puts the GPU's work into each frame's time, as the glFinish in pipeline_frame
        // does on the pipeline side.
        glFinish();
    }
    GLuint program = 0;
    GLuint textures[kPasses + 1] = {};
    GLuint framebuffers[kPasses] = {};
};

void BM_PipelineFrameAgainstBareGL(benchmark::State& state) {
    // All GL work in this benchmark, the engine's and the bare passes', is done inside run_sync
    // calls.
    ae::Context* context = ae::Context::get_instance();
    context->setup(nullptr);
    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    ae::SourceTexture* source = nullptr;
    std::vector<ae::Filter*> filters;
    ae::TargetTexture* target = nullptr;
    context->run_sync([&] {
        input = ae::bench::make_grey_texture(kWidth, kHeight);
        output = ae::bench::make_grey_texture(kWidth, kHeight);
        source = new ae::SourceTexture(ae::ROTATION_NONE, INTERNAL_TEX_TYPE_2D, 0);
        source->set_texture_id(input->get_texture(), kWidth, kHeight, GL_TEXTURE_2D);
        ae::Source* upstream = source;
        // Builds the chain source → filter 0 → filter 1 → filter 2, and each new filter becomes
        // the upstream of the next.
        for (int i = 0; i < kFilters; ++i) {
            filters.push_back(ae::Filter::create_with_fragment_shader_string(kCopy, 1));
            upstream->add_target(filters.back(), ae::SourceTexture::kLiveTarget);
            upstream = filters.back();
        }
        target = new ae::TargetTexture(ae::FILL_MODE_FIT, output);
        // The target takes the last filter's output and draws it into `output`, which is the
        // fourth pass.
        upstream->add_target(target);
    });
    // One pipeline frame is the source proceeding with a timestamp, followed by glFinish, all
    // within one run_sync call.
    auto pipeline_frame = [&](long long pts) {
        context->run_sync([&] {
            source->proceed(true, pts);
            glFinish();
        });
    };
    // Warm-up: the pools fill during the first frames.
    for (int i = 0; i < 5; ++i) pipeline_frame(i);
    // Pooled objects held once the warm-up is over; any growth past this during the timed frames
    // is counted as misses.
    const size_t pooled_before = context->get_texture_pool()->size() + context->get_framebuffer_pool()->size();

    // Timestamps carry on from the warm-up's 0 to 4, so no frame repeats one.
    long long pts = 5;
    const auto pipeline_start = std::chrono::steady_clock::now();
    for (auto _ : state) pipeline_frame(pts++);
    const double pipeline_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pipeline_start).count();
    const size_t pooled_after = context->get_texture_pool()->size() + context->get_framebuffer_pool()->size();

    double bare_seconds = 0;
    context->run_sync([&] {
        // The bare passes are built and run for as many frames as the pipeline ran, after one
        // untimed frame.
        BarePasses bare;
        bare.frame();
        const auto bare_start = std::chrono::steady_clock::now();
        for (long long i = 0; i < static_cast<long long>(state.iterations()); ++i) bare.frame();
        bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    });

    const double frames = static_cast<double>(state.iterations());
    // Every frame fetches one texture per filter and one framebuffer per pass; an object the pools
    // could not supply would be made new and stay in the pool afterwards, so pool growth counts misses.
    const double fetches = frames * (kFilters + kPasses);
    // The sizes are compared before subtracting because a size_t difference would wrap if the
    // pools shrank; a shrink counts as no misses.
    const double misses = pooled_after > pooled_before ? static_cast<double>(pooled_after - pooled_before) : 0.0;
    state.counters["pipeline_fps"] = frames / pipeline_seconds;
    state.counters["bare_gl_fps"] = frames / bare_seconds;
    state.counters["time_ratio_to_bare"] = pipeline_seconds / bare_seconds;
    // For 100 frames there are 100 × (3 + 4) = 700 fetches, so two new pooled objects give 1 −
    // 2/700 ≈ 0.997.
    state.counters["pool_hit_rate"] = 1.0 - misses / fetches;

    // Every link is removed before the objects at either end are released.
    context->run_sync([&] {
        source->remove_all_targets();
        for (ae::Filter* filter : filters) {
            filter->remove_all_targets();
            filter->release();
        }
        source->release();
        target->release();
        input->release(true);
        output->release(true);
    });
    // purge and release_instance come after the last run_sync, once everything made above has been
    // released.
    context->purge();
    ae::Context::release_instance();
}
// UseRealTime reports wall-clock time, which includes the time spent waiting on run_sync.
BENCHMARK(BM_PipelineFrameAgainstBareGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

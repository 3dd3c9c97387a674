// The Gaussian blur group at 1280x720, and the read-back of a 720x1280 frame in each format (RGBA
// and BGRA, BGR and RGB, the four YUV layouts), each against the bare GL twin of its frame (the
// same shaders, uniforms, textures, sizes and pixel reads done by hand). Each iteration ends with
// the GPU work done; each engine benchmark reports its time as a ratio to its twin's.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench_canvas.h"
#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/image-proc/filter_mgr/gaussian_blur_filter.h"
#include "engine/image-proc/filter_mgr/pixel_readers.h"

namespace {

using ae::bench::render_context;

void purge_pools() {
    render_context()->get_texture_pool()->purge_cache();
    render_context()->get_framebuffer_pool()->purge_cache();
    render_context()->get_pixel_pool()->purge_cache();
}

void BM_BlurGroup(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::bench::time_filter_against_bare(state, ae::GaussianBlurFilter::create(4, 2.0f), 1280, 720);
        purge_pools();
    });
}
BENCHMARK(BM_BlurGroup)->Unit(benchmark::kMillisecond);

class Discard : public ae::OnPixelReadFinishCallback {
public:
    bool on_pixel_read_finished(ae::PixelInfo*) override { return true; }
};

// The read-back of a 720x1280 frame in the format code of the argument.
void BM_Readback(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::PixelInfo::Attributes attributes;
        attributes.pixel_format = static_cast<int>(state.range(0));
        attributes.texture_type = 1;
        auto* request = new ae::PixelInfo(720, 1280, &attributes);
        Discard discard;
        ae::BasePixelReader* reader = ae::make_pixel_reader(request, &discard);
        if (!reader) {
            state.SkipWithError("no reader for the format");
        } else {
            ae::bench::time_behind_source_against_bare(state, reader, 720, 1280);
            reader->release();
        }
        request->release();
        purge_pools();
    });
}
BENCHMARK(BM_Readback)->Unit(benchmark::kMillisecond)->ArgName("format")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(8);

}  // namespace

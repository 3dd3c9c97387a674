// The beauty example case's chain (skin smoothing, the makeup's background copy, lipstick and blush,
// face reshaping, colour grade), built by the case's own script, over a 720x1280 frame of the demo's
// synthetic face, against the bare GL twin of its frame (the same programs, uniforms, textures,
// meshes, blends and sizes drawn by hand). Each frame ends with glFinish; the chain's time is
// reported as "ratio_to_bare", over the twin's.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench_gl.h"
#include "bench_textures.h"
#include "gl_frame_replay.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/data/landmark.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "synthetic_face/demo_face.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

using ae::bench::render_context;

void BM_BeautyCaseChain(benchmark::State& state) {
    ae::synthetic::SyntheticFaces faces(kWidth, kHeight);
    faces.add_face(ae::synthetic::demo_face(kWidth, kHeight, 0));
    const ae::synthetic::RgbaImage image = faces.draw(ae::synthetic::demo_style());
    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    render_context()->run_sync([&] {
        input = ae::bench::make_rgba_texture(kWidth, kHeight, image.pixels);
        output = ae::bench::make_grey_texture(kWidth, kHeight);
    });
    ae::FilterManager* manager = ae::bench::fresh_texture_pipeline(input, output, kWidth, kHeight);
    // The engine's filter classes, as the application's first script makes them available.
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    faces.feed(*ae::LandMark::get_instance(), 1);
    ae::ARApplicationController* controller = ae::ARApplicationController::get_instance();
    if (!controller->load_assets_with_path(AE_BEAUTY_CASE_DIR) || manager->get_connected_filter_ids().empty()) {
        state.SkipWithError("the beauty case did not load or wired no filter");
    } else {
        render_context()->run_sync([&] {
            long long frames = 0;
            // The first frame loads the case's images and builds the filters' stages.
            ae::bench::time_against_bare(state, [&] {
                manager->render(++frames);
                glFinish();
            });
        });
    }
    controller->unload_current_asset();
    ae::ARApplicationController::destroy_instance();
    ae::FilterManager::release_instance();
    render_context()->run_sync([&] {
        input->release(false);
        output->release(false);
        ae::bench::purge_render_pools();
    });
}
BENCHMARK(BM_BeautyCaseChain)->Unit(benchmark::kMillisecond);

}  // namespace

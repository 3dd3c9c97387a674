// All eight makeup layers painted on one face of a 720x1280 frame by the makeup filter (face
// points read and uploaded, eight programs, their textures and blends) against the bare GL twin of
// its frame (the same programs, uniforms, textures, meshes, blends and sizes drawn by hand). Each
// iteration ends with glFinish; "ratio_to_bare" is the filter's time over the twin's.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>


#include "bench_gl.h"
#include "bench_textures.h"
#include "gl_frame_replay.h"
#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/filter_framework/target.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "synthetic_face/synthetic_face.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

using ae::bench::render_context;

void feed_face() {
    ae::synthetic::SyntheticFaces faces(kWidth, kHeight);
    ae::synthetic::SyntheticFaceSpec spec;
    spec.centre_x = kWidth / 2.0f;
    spec.centre_y = kHeight / 2.0f;
    spec.size = 500.0f;
    spec.id = 1;
    faces.add_face(spec);
    faces.feed(*ae::LandMark::get_instance(), 1);
}

// Every layer given a small texture, and the blend modes that make the eye layers paint.
void dress(ae::BeautyMakeupFilter& filter) {
    for (int key = 0; key < ae::BeautyMakeupFilter::kLayerCount; ++key) {
        filter.get_layer(key)->set_material_texture(ae::bench::make_grey_texture(16, 16));
    }
    static_cast<ae::LipsMakeUp*>(filter.get_layer(ae::BeautyMakeupFilter::kLips))
        ->set_mask_texture(ae::bench::make_grey_texture(16, 16));
    static_cast<ae::EyeBallMakeUp*>(filter.get_layer(ae::BeautyMakeupFilter::kEyeball))
        ->set_eye_mask_texture(ae::bench::make_grey_texture(16, 16));
    for (int key : {ae::BeautyMakeupFilter::kEyeshadow, ae::BeautyMakeupFilter::kEyeliner}) {
        static_cast<ae::EyeMakeUp*>(filter.get_layer(key))->set_blend_mode_at(0, 5);
    }
}

void BM_BeautyMakeupAllLayers(benchmark::State& state) {
    render_context()->run_sync([&] {
        feed_face();
        auto* filter = static_cast<ae::BeautyMakeupFilter*>(ae::BeautyMakeupFilter::create());
        dress(*filter);
        auto* sink = new ae::Target(1);
        filter->add_target(sink);
        ae::TextureObject* frame = ae::bench::make_grey_texture(kWidth, kHeight);
        ae::TextureObject* background = ae::bench::make_grey_texture(kWidth, kHeight);
        ae::bench::time_against_bare(state, [&] {
            filter->set_input_texture_object(frame, ae::ROTATION_NONE, 0);
            filter->set_input_texture_object(background, ae::ROTATION_NONE, 1);
            filter->update(1);
            glFinish();
        });
        frame->release(false);
        background->release(false);
        filter->release();
        sink->release();
        ae::bench::purge_render_pools();
    });
}
BENCHMARK(BM_BeautyMakeupAllLayers)->Unit(benchmark::kMillisecond);

}  // namespace

// The face swap (two faces), the mesh filter (one face), the face beauty pass (two faces, each
// kneaded by a small configuration), the track pass and a plain Tex2D copy over a 1280x720 frame,
// each against the bare GL twin of its frame (the same shaders, uniforms, textures, meshes and
// sizes drawn by hand). Faces come from the synthetic face, fed to the landmark store as the
// tracker feeds it. Each frame ends with glFinish so the GPU work is inside the timing;
// "ratio_to_bare" is the filter's time over the twin's.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_gl.h"
#include "gl_frame_replay.h"
#include "bench_textures.h"
#include "engine/base/data/landmark.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_beauty_filter.h"
#include "engine/image-proc/face_swap/face_swap_filter.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"
#include "engine/image-proc/mesh/mesh_filter.h"
#include "engine/image-proc/track/track_filter.h"
#include "synthetic_face/synthetic_face.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using ae::bench::render_context;

void feed_faces(int count) {
    ae::synthetic::SyntheticFaces faces(kWidth, kHeight);
    for (const ae::synthetic::SyntheticFaceSpec& spec : ae::synthetic::spread_faces(count, kWidth, kHeight)) faces.add_face(spec);
    faces.feed(*ae::LandMark::get_instance(), 1);
}

// Times `filter` over a grey frame against the bare GL twin of its frame; `before_frame` runs
// ahead of each frame. Releases the filter.
void measure(benchmark::State& state, ae::Filter* filter, const std::function<void(long long)>& before_frame = {}) {
    ae::TextureObject* input = ae::bench::make_grey_texture(kWidth, kHeight);
    ae::Target sink(1);
    filter->add_target(&sink);
    long long frame = 0;
    ae::bench::time_against_bare(state, [&] {
        ++frame;
        if (before_frame) before_frame(frame);
        filter->set_input_texture_object(input, ae::ROTATION_NONE, 0);
        filter->update(frame);
        glFinish();
    });
    filter->remove_target(&sink);
    filter->release();
    input->release(false);
    ae::bench::purge_render_pools();
}

void BM_FaceSwapTwoFaces(benchmark::State& state) {
    feed_faces(2);
    render_context()->run_sync([&] { measure(state, ae::FaceSwapFilter::create()); });
}
BENCHMARK(BM_FaceSwapTwoFaces)->Unit(benchmark::kMillisecond);

void BM_MeshOneFace(benchmark::State& state) {
    feed_faces(1);
    render_context()->run_sync([&] { measure(state, ae::MeshFilter::create("", "")); });
}
BENCHMARK(BM_MeshOneFace)->Unit(benchmark::kMillisecond);

void BM_FaceBeautyTwoFaces(benchmark::State& state) {
    feed_faces(2);
    render_context()->run_sync([&] {
        ae::FaceBeautyFilter* beauty = ae::FaceBeautyFilter::create();
        std::string knead = R"({"face_knead_config": [{"knead_name": "eyeScale", "knead_list": [
            {"knead_type": "one_point_stretch", "origin_index": 13, "target_index": 17, "ratio": 0.1},
            {"knead_type": "one_point_stretch", "origin_index": 30, "target_index": 34, "ratio": 0.1}]}]})";
        beauty->get_property_helper()->set_property("json_str", knead);
        beauty->get_property_helper()->set_property("eyeScale", 1.0f);
        measure(state, beauty);
    });
}
BENCHMARK(BM_FaceBeautyTwoFaces)->Unit(benchmark::kMillisecond);

void BM_TrackPass(benchmark::State& state) {
    render_context()->run_sync([&] {
        ae::TrackFilter* track = ae::TrackFilter::create();
        // A finger moving every frame, so every pass draws a segment.
        measure(state, track, [track](long long frame) {
            const float x = static_cast<float>(100 + frame % 500);
            track->get_property_helper()->set_property("u_curr_position", ae::Vector2(x, 640.0f));
        });
    });
}
BENCHMARK(BM_TrackPass)->Unit(benchmark::kMillisecond);

void BM_Tex2DCopy(benchmark::State& state) {
    render_context()->run_sync([&] { measure(state, ae::Tex2DFilter::create()); });
}
BENCHMARK(BM_Tex2DCopy)->Unit(benchmark::kMillisecond);

}  // namespace

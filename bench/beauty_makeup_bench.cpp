// All eight makeup layers painted on one face of a 720x1280 frame by the makeup filter (face
// points read and uploaded, eight programs, their textures and blends) against eight bare GL draws
// of the same meshes with one flat program into a fixed framebuffer. Each iteration ends with
// glFinish; the filter benchmark reports its time as a ratio to the bare draws measured after it.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_gl.h"
#include "bench_textures.h"
#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/filter_framework/target.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_filter.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eye_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/eyeball_makeup.h"
#include "engine/image-proc/effect_filter/independent_filter/makeup/lips_makeup.h"
#include "synthetic_face/synthetic_face.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
// The mesh type each layer draws, in the filter's order of keys.
constexpr int kLayerMeshTypes[8] = {0, 3, 1, 1, 2, 0, 4, 0};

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

// Eight flat draws of the layers' meshes over the face's points.
class BareMeshes {
public:
    BareMeshes()
        : _program(ae::GLProgram::create_by_shader_string(
              "attribute vec2 position; void main() { gl_Position = vec4(2.0 * position - 1.0, 0.0, 1.0); }",
              "precision lowp float; void main() { gl_FragColor = vec4(0.5); }")) {
        ae::LandMark& store = *ae::LandMark::get_instance();
        std::vector<float> points;
        store.set_current_time_stamp(1);
        store.get_dense_face_points(points, 0);
        glGenBuffers(1, &_points);
        glBindBuffer(GL_ARRAY_BUFFER, _points);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        for (int layer = 0; layer < 8; ++layer) {
            std::vector<int> indices;
            std::vector<float> texcoords;
            store.get_mesh_by_type(kLayerMeshTypes[layer], indices, texcoords);
            const std::vector<uint32_t> wide(indices.begin(), indices.end());
            glGenBuffers(1, &_indices[layer]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices[layer]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(wide.size() * sizeof(uint32_t)),
                         wide.data(), GL_STATIC_DRAW);
            _counts[layer] = static_cast<int>(wide.size());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glGenTextures(1, &_output);
        glBindTexture(GL_TEXTURE_2D, _output);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _output, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~BareMeshes() {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_output);
        glDeleteBuffers(8, _indices);
        glDeleteBuffers(1, &_points);
        delete _program;
    }
    void draw() {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(_program->get_program_id());
        const int position = _program->get_attrib_location("position");
        glBindBuffer(GL_ARRAY_BUFFER, _points);
        glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(position);
        for (int layer = 0; layer < 8; ++layer) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices[layer]);
            glDrawElements(GL_TRIANGLES, _counts[layer], GL_UNSIGNED_INT, nullptr);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }

private:
    ae::GLProgram* _program;
    GLuint _points = 0;
    GLuint _indices[8] = {};
    int _counts[8] = {};
    GLuint _output = 0;
    GLuint _framebuffer = 0;
};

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
        long long frames = 0;
        const auto started = std::chrono::steady_clock::now();
        for (auto _ : state) {
            filter->set_input_texture_object(frame, ae::ROTATION_NONE, 0);
            filter->set_input_texture_object(background, ae::ROTATION_NONE, 1);
            filter->update(1);
            glFinish();
            ++frames;
        }
        const double filter_seconds = ae::bench::seconds_since(started);
        {
            BareMeshes bare;
            ae::bench::report_ratio_to_bare(state, filter_seconds, frames, [&] { bare.draw(); });
        }
        frame->release(false);
        background->release(false);
        filter->release();
        sink->release();
        ae::bench::purge_render_pools();
    });
}
BENCHMARK(BM_BeautyMakeupAllLayers)->Unit(benchmark::kMillisecond);

void BM_BareMeshDraws(benchmark::State& state) {
    render_context()->run_sync([&] {
        feed_face();
        BareMeshes bare;
        for (auto _ : state) bare.draw();
    });
}
BENCHMARK(BM_BareMeshDraws)->Unit(benchmark::kMillisecond);

}  // namespace

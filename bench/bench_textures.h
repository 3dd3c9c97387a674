// Textures the GL benchmarks feed their pipelines with, the timing of those pipelines' frames,
// and the quad their bare twins draw.
#pragma once

#include <GLES2/gl2.h>

#include <chrono>
#include <vector>

#include "bench_gl.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"

namespace ae::bench {

// An RGBA texture of the render context's pool holding `pixels` (row 0 first), uploaded; render
// thread only.
inline TextureObject* make_rgba_texture(int width, int height, std::vector<unsigned char> pixels) {
    TextureObject::Attributes attributes = TextureObject::_s_default_texture_attributes;
    TextureObject* texture = Context::get_instance()->get_texture_pool()->fetch_object(width, height, &attributes);
    texture->upload_pixels(pixels.data());
    texture->get_texture();
    return texture;
}

// A mid-grey RGBA texture of the render context's pool, uploaded; render thread only.
inline TextureObject* make_grey_texture(int width, int height) {
    return make_rgba_texture(width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 4, 128));
}

// A fresh manager with a texture input source showing `input` (width x height) and a texture
// output writing into `output`.
inline FilterManager* fresh_texture_pipeline(TextureObject* input, TextureObject* output, int width, int height) {
    FilterManager::release_instance();
    FilterManager* manager = FilterManager::get_instance();
    manager->create_input_source(SOURCE_TYPE_TEXTURE, ROTATION_NONE, INTERNAL_TEX_TYPE_2D);
    auto* source = dynamic_cast<SourceTexture*>(manager->get_input_source());
    Context::get_instance()->run_sync(
        [&] { source->set_texture_id(input->get_texture(), width, height, GL_TEXTURE_2D); });
    manager->create_output_target(output, ROTATION_NONE, FILL_MODE_FIT);
    return manager;
}

// The first frames of a pipeline fill its pools; the timed frames come after them.
constexpr int k_warm_up_frames = 5;

inline void warm_up_pipeline(FilterManager* manager) {
    for (int i = 0; i < k_warm_up_frames; ++i) manager->render(i);
}

// Renders the timed frame `frame` and waits until the GPU has drawn it, so that the time counts
// the drawing and not only the queueing.
inline void render_finished_frame(FilterManager* manager, long long frame) {
    manager->render(k_warm_up_frames + frame);
    Context::get_instance()->run_sync([] { glFinish(); });
}

// Seconds for one finished frame of `manager`'s pipeline per iteration of `state`, after the
// warm-up; the frames are counted in `frames`.
inline double time_pipeline_frames(benchmark::State& state, FilterManager* manager, long long& frames) {
    warm_up_pipeline(manager);
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) render_finished_frame(manager, frames++);
    return seconds_since(started);
}

// Seconds for `frames` finished frames of `manager`'s pipeline after the warm-up.
inline double time_pipeline_frames(FilterManager* manager, long long frames) {
    warm_up_pipeline(manager);
    const auto started = std::chrono::steady_clock::now();
    for (long long i = 0; i < frames; ++i) render_finished_frame(manager, i);
    return seconds_since(started);
}

// A buffer of the full-screen quad: four positions, then four texture coordinates.
inline GLuint make_quad_buffer() {
    const float quad[16] = {-1, -1, 1, -1, -1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

// Draws the quad of `buffer` with the program's "position" and "tex_coord" attributes.
inline void draw_quad(GLProgram* program, GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const int position = program->get_attrib_location("position");
    const int tex_coord = program->get_attrib_location("tex_coord");
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(tex_coord, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(tex_coord);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace ae::bench

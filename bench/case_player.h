// Plays example cases as the demo does, for benchmarks of whole case frames: the main application
// started with its 3D engine, a texture pipeline showing the demo's synthetic face, the engine clock
// stepped 33 ms a frame and each frame's face (landmarks and head pose, drifting as the demo's)
// handed over before it; the picture stays the first frame's, so no upload is timed. A
// case is played in rounds of the demo's 30 frames, loaded afresh for each; the first frames of a
// round load its images and build its stages, so only the later ones are timed. One per process, as
// the demo keeps one application and one pipeline for all its cases (a second pipeline after the
// first was released crashed in the first frame of a case with the engine stage), gone before the
// process's static objects: the engine's resource system is one of them.
#pragma once

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_gl.h"
#include "bench_textures.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/data/landmark.h"
#include "engine/base/utils/clock.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "synthetic_face/demo_face.h"

namespace ae::bench {

class CasePlayer {
public:
    static constexpr int k_round_frames = 30;
    static constexpr int k_untimed_frames = 2;
    static constexpr int k_frame_ms = 33;

    CasePlayer(int width, int height) : _width(width), _height(height) {
        for (int frame = 0; frame < k_round_frames; ++frame) {
            _faces.push_back(std::make_unique<synthetic::SyntheticFaces>(width, height));
            _faces.back()->add_face(synthetic::demo_face(width, height, frame));
        }
        const synthetic::RgbaImage image = _faces.front()->draw(synthetic::demo_style());
        render_context()->run_sync([&] {
            _input = make_rgba_texture(width, height, image.pixels);
            _output = make_grey_texture(width, height);
        });
        _s_stepped_ms.store(0);
        set_wall_clock_source(&stepped_clock);
        restart_clock();
        _started = start_application(width, height);
        _manager = fresh_texture_pipeline(_input, _output, width, height);
        // The engine's filter classes, as the application's first script makes them available.
        EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    }

    // The platform's teardown: the application interrupted on the render thread, then destroyed.
    ~CasePlayer() {
        unload();
        render_context()->run_sync([] { ar_application_interrupt(); });
        ar_application_destroy_app();
        FilterManager::release_instance();
        render_context()->run_sync([&] {
            _input->release(false);
            _output->release(false);
            purge_render_pools();
        });
        set_wall_clock_source(nullptr);
        restart_clock();
    }
    CasePlayer(const CasePlayer&) = delete;
    CasePlayer& operator=(const CasePlayer&) = delete;

    bool started() const { return _started; }

    // Loads `path` for a round of its own; false, with nothing loaded, when its script made no
    // application.
    bool load(const std::string& path) {
        unload();
        ar_application_load_case(path, nullptr, _width, _height, &_not_destroyed);
        if (ar_application_has_no_application()) {
            unload();
            return false;
        }
        _loaded = path;
        _frame = 0;
        return true;
    }

    // As the platform unloads a case: the application on the render thread, then the asset.
    void unload() {
        if (_loaded.empty()) return;
        render_context()->run_sync([] {
            ar_application_unload_case();
            LandMark::get_instance()->set_data_update_state(0);
        });
        ar_application_run_controller_command("unload_current_asset");
        // The unload leaves the case's filters wired into the pipeline; the next case starts from an
        // empty one, as the first case of a run does.
        _manager->reset_pipeline();
        _loaded.clear();
    }

    // Whether the round of `path` has played all its frames (or another case is loaded).
    bool round_over(const std::string& path) const { return _loaded != path || _frame == k_round_frames; }

    // Seconds of the next timed frame of `path` (drawn and finished), starting a round when none of
    // it is under way; negative when the case does not load.
    double timed_frame(const std::string& path) {
        if (round_over(path)) {
            if (!load(path)) return -1;
            while (_frame < k_untimed_frames) play_frame();
        }
        return play_frame();
    }

    // Plays one whole round of `path`: the seconds of its timed frames, added to `seconds`, and
    // their count to `frames`; false when it does not load.
    bool play_round(const std::string& path, double& seconds, int64_t& frames) {
        if (!load(path)) return false;
        while (_frame < k_untimed_frames) play_frame();
        while (_frame < k_round_frames) {
            seconds += play_frame();
            ++frames;
        }
        return true;
    }

    // Plays `path` from its start to frame `frame` (untimed) and counts the pixels of its output
    // showing the hat's green, lit or in its own shade; -1 when it does not load.
    int green_pixels_at(const std::string& path, int frame) {
        if (!load(path)) return -1;
        while (_frame <= frame) play_frame();
        std::vector<unsigned char> pixels(static_cast<size_t>(_width) * _height * 4);
        render_context()->run_sync([&] {
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _output->get_texture(), 0);
            glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
        });
        int count = 0;
        for (size_t at = 0; at < pixels.size(); at += 4) {
            const int r = pixels[at], g = pixels[at + 1], b = pixels[at + 2];
            if (g >= 100 && g - std::max(r, b) >= 80) ++count;
        }
        unload();
        return count;
    }

private:
    // The main application and its 3D engine start on the render thread, as the platform starts them.
    static bool start_application(int width, int height) {
        bool made = false;
        render_context()->run_sync([&] {
            ARApplicationContext context;
            context.preview_width = context.window_width = width;
            context.preview_height = context.window_height = height;
            context.platform_name = "android";
            made = ar_application_create_app(nullptr, context);
        });
        return made;
    }

    static uint64_t stepped_clock() { return _s_stepped_ms.load(); }

    // One frame of the loaded case: the clock moved, the frame's face handed over, the frame drawn
    // and finished; its seconds (the drawing only).
    double play_frame() {
        _s_stepped_ms.fetch_add(k_frame_ms);
        _faces[_frame]->feed(*LandMark::get_instance(), ++_stamp);
        ++_frame;
        const auto started = std::chrono::steady_clock::now();
        render_context()->run_sync([&] {
            _manager->render(_stamp);
            glFinish();
        });
        return seconds_since(started);
    }

    inline static std::atomic<uint64_t> _s_stepped_ms{0};

    int _width;
    int _height;
    // Not movable, so each frame's face is held apart.
    std::vector<std::unique_ptr<synthetic::SyntheticFaces>> _faces;
    TextureObject* _input = nullptr;
    TextureObject* _output = nullptr;
    FilterManager* _manager = nullptr;
    bool _started = false;
    // The application runs from the start, so a load never starts it again.
    bool _not_destroyed = false;
    std::string _loaded;
    int _frame = 0;
    int64_t _stamp = 0;
};

}  // namespace ae::bench

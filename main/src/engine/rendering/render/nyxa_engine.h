// The root of the 3D backend: made with the preview size when the engine sets up, deleted at
// teardown. Until the backend is built it counts its frames, so the engine's drive can be seen.
#pragma once

#include <cstdint>

namespace ae {

class NyxaEngine {
public:
    NyxaEngine(int width, int height, void* native_window, void* native_display, uint64_t extra);
    ~NyxaEngine();
    NyxaEngine(const NyxaEngine&) = delete;
    NyxaEngine& operator=(const NyxaEngine&) = delete;

    // Null when no engine exists.
    static NyxaEngine* get_instance();

    void update() { ++_frame_count; }
    // One backend frame with drawing switched off: pending resource work runs, nothing is drawn.
    void flush_without_submit() { ++_flush_count; }

    int get_width() const { return _width; }
    int get_height() const { return _height; }
    int get_frame_count() const { return _frame_count; }
    int get_flush_count() const { return _flush_count; }

private:
    int _width;
    int _height;
    int _frame_count = 0;
    int _flush_count = 0;
};

// True once the built-in shader database has loaded; nothing is drawn before.
bool main_shader_db_loaded();

}  // namespace ae

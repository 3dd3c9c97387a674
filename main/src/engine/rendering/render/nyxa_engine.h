// The root of the 3D renderer: made with the preview size when the engine sets up, deleted at
// teardown. It builds the chain of engine systems (render system, then resource system), drives
// it once per 3D frame and shuts it down in order.
#pragma once

#include <cstdint>

#include "engine/rendering/render/exe_node.h"

namespace ae {

// What the engine was made with, kept for the systems' set-up.
struct EngineInitRecord {
    int width = 0;
    int height = 0;
    void* native_window = nullptr;
    void* native_display = nullptr;
    uint64_t extra = 0;
};

class NyxaEngine {
public:
    NyxaEngine(int width, int height, void* native_window, void* native_display, uint64_t extra);
    // Shuts the chain down (resource system first), deletes it and ends the render-device layer.
    ~NyxaEngine();
    NyxaEngine(const NyxaEngine&) = delete;
    NyxaEngine& operator=(const NyxaEngine&) = delete;

    // Null when no engine exists.
    static NyxaEngine* get_instance();
    static const EngineInitRecord& get_init_record();
    static SystemNode* get_chain_head();

    // One 3D frame of every system, the render system's first. The caller holds the layer's
    // frame lock across the frame's recording and this call.
    void update();
    // One layer frame with drawing switched off: pending resource work runs, nothing is drawn.
    void flush_without_submit();

    int get_width() const { return get_init_record().width; }
    int get_height() const { return get_init_record().height; }
    int get_frame_count() const { return _frame_count; }
    int get_flush_count() const { return _flush_count; }

private:
    int _frame_count = 0;
    int _flush_count = 0;
};

// True once the built-in shader database has loaded; nothing is drawn before.
bool main_shader_db_loaded();

}  // namespace ae

#include "engine/image-proc/filter_mgr/engine_framebuffer.h"

#include <atomic>

namespace ae {

namespace {

// Written by the engine stage on the render thread, read by the IO thread's engine reset too.
std::atomic<int> g_engine_framebuffer_id{-1};

}  // namespace

int get_engine_framebuffer_id() { return g_engine_framebuffer_id; }

void set_engine_framebuffer_id(int id) { g_engine_framebuffer_id = id; }

}  // namespace ae

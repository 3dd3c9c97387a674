// The GPU's name as GL_VENDOR + " " + GL_RENDERER. Filters that pick a cheaper graph for a known
// GPU read it here, so tests can stand in for a device they do not have.
#pragma once

#include <string>

namespace ae {

// The substituted name when one is set; otherwise asks the current GL context (render thread),
// with a missing string read as empty.
std::string gpu_renderer_name();
// Replaces what the GL context says until cleared.
void set_gpu_renderer_name_override(const std::string& name);
void clear_gpu_renderer_name_override();

}  // namespace ae

/*
 * Reports the GPU as the current GL context's vendor and renderer joined by a space, unless a
 * process-wide override has been set; the override flag and text are read and written only under
 * one mutex.
 */
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"

#include <GLES2/gl2.h>

#include <mutex>

namespace ae {
namespace {

std::mutex s_override_lock;
bool s_has_override = false;
std::string s_override;

std::string gl_text(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::string gpu_renderer_name() {
    {
        std::lock_guard<std::mutex> guard(s_override_lock);
        if (s_has_override) return s_override;
    }
    // The GL reads run outside the lock. A null answer from glGetString becomes an empty part, so
    // with both missing the result is a single space.
    return gl_text(GL_VENDOR) + " " + gl_text(GL_RENDERER);
}

void set_gpu_renderer_name_override(const std::string& name) {
    std::lock_guard<std::mutex> guard(s_override_lock);
    s_has_override = true;
    s_override = name;
}

void clear_gpu_renderer_name_override() {
    std::lock_guard<std::mutex> guard(s_override_lock);
    s_has_override = false;
    s_override.clear();
}

}  // namespace ae

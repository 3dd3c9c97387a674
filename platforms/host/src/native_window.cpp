/*
 * Defines ANativeWindow as a reference-counted record that holds a size, an optional surface id
 * and the last frame presented to it. ANativeWindow_fromSurface maps a Java Surface's mId to one
 * shared window. The EGL layer writes frames into it with present_window_frame, and
 * last_presented_frame reads them back. One mutex guards the id map, every reference count and
 * every frame.
 */
#include <android/native_window.h>
#include <android/native_window_jni.h>

#include <map>
#include <mutex>

#include "host/native_window.h"

struct ANativeWindow {
    int width = 0;
    int height = 0;
    int surface_id = -1;
    // The creator holds the first reference. Release deletes the window when the count reaches 0.
    int references = 1;
    ae::host::PresentedFrame frame;
};

namespace {

std::mutex g_mutex;
std::map<int, ANativeWindow*>& windows_by_id() {
    static std::map<int, ANativeWindow*> map;
    return map;
}

// ok only ever goes from true to false, so one flag covers several reads. On a missing field the
// exception is cleared and 0 is returned.
int read_int_field(JNIEnv* env, jclass cls, jobject object, const char* name, bool* ok) {
    jfieldID field = env->GetFieldID(cls, name, "I");
    if (!field) {
        env->ExceptionClear();
        *ok = false;
        return 0;
    }
    return env->GetIntField(object, field);
}

}  // namespace

extern "C" void ANativeWindow_acquire(ANativeWindow* window) {
    if (!window) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    ++window->references;
}

extern "C" void ANativeWindow_release(ANativeWindow* window) {
    if (!window) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--window->references > 0) return;
    if (window->surface_id >= 0) windows_by_id().erase(window->surface_id);
    delete window;
}

extern "C" int32_t ANativeWindow_getWidth(ANativeWindow* window) { return window ? window->width : -1; }

extern "C" int32_t ANativeWindow_getHeight(ANativeWindow* window) { return window ? window->height : -1; }

extern "C" ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface) {
    if (!env || !surface) return nullptr;
    jclass cls = env->GetObjectClass(surface);
    bool ok = true;
    const int id = read_int_field(env, cls, surface, "mId", &ok);
    const int width = read_int_field(env, cls, surface, "mWidth", &ok);
    const int height = read_int_field(env, cls, surface, "mHeight", &ok);
    env->DeleteLocalRef(cls);
    if (!ok) return nullptr;

    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = windows_by_id().find(id);
    // An id seen before returns the existing window with one more reference. The width and height
    // just read are then ignored.
    if (it != windows_by_id().end()) {
        ++it->second->references;
        return it->second;
    }
    auto* window = new ANativeWindow;
    window->width = width;
    window->height = height;
    window->surface_id = id;
    windows_by_id()[id] = window;
    return window;
}

namespace ae::host {

// Windows made here keep surface_id -1. They never enter the id map, so window_for_surface_id does
// not find them.
ANativeWindow* create_window(int width, int height) {
    auto* window = new ANativeWindow;
    window->width = width;
    window->height = height;
    return window;
}

ANativeWindow* window_for_surface_id(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = windows_by_id().find(id);
    return it == windows_by_id().end() ? nullptr : it->second;
}

void present_window_frame(ANativeWindow* window, const uint8_t* rgba, int width, int height) {
    if (!window || !rgba || width <= 0 || height <= 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    window->frame.width = width;
    window->frame.height = height;
    window->frame.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    ++window->frame.present_count;
}

PresentedFrame last_presented_frame(ANativeWindow* window) {
    if (!window) return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    return window->frame;
}

}  // namespace ae::host

// Process-wide state of the renderer natives. Exported with C names because the engine library's
// own renderer natives and callbacks read and write several of these directly.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ae {
class TextureObject;
class OnSnapShotFinishCallback;
class OnPixelReadFinishCallback;
}  // namespace ae

extern "C" {

extern JavaVM* _s_global_jvm;
// Global reference to the Java renderer object: the receiver of every Java callback.
extern jobject _s_cloned_thiz;
extern JNIEnv* _s_render_env;
// 0 when the render worker has an environment, -1 when not.
extern int _s_is_render_env_attached;
extern JNIEnv* _s_io_env;
extern int _s_is_io_env_attached;
extern jmethodID _s_pixel_read_callback;
extern jmethodID _s_snap_shot_callback;
// While set, a frame still brackets itself with the Java callbacks but renders nothing. Set from
// Java threads, read by the render thread.
extern std::atomic<bool> _s_paused_render;
// Kind of texture the input source takes: 0 external OES, 1 2D.
extern int _s_input_texture_type;
// Wrapper of the Java-side texture the pipeline renders into; one for the process.
extern ae::TextureObject* _s_output_texture;
// Java Surface hashCode() -> id of the output target made for it.
extern std::map<int64_t, std::string> _s_surface_map;
extern jobject _snap_shot_bitmap;
extern std::mutex _snap_bitmap_mutex;
// Capture textures handed to Java with read-backs. The render thread adds to the list while Java
// threads clear it and the context teardown returns it: every access holds the mutex.
extern std::mutex _s_capture_tex_mutex;
extern std::vector<ae::TextureObject*> _s_capture_tex_obj;
extern ae::TextureObject* _watermark_texture_object;
extern ae::OnSnapShotFinishCallback* _snap_shot_finished;
extern ae::OnPixelReadFinishCallback* _s_pixel_read_finished;
// Switched from Java threads, read by the render thread's read-back receiver.
extern std::atomic<bool> _is_dump_algo_pixel;
// Read-backs counted while dumping; render thread only.
extern int _pixel_index;

}  // extern "C"

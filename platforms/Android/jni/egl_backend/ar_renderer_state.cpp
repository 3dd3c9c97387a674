/*
 * Defines, with C linkage, the process-wide renderer state that the header declares, each at its
 * starting value: null handles and pointers, zero counters, cleared flags, and empty containers
 * and mutexes. Nothing here runs beyond static initialisation.
 */
#include "egl_backend/ar_renderer_state.h"

extern "C" {

JavaVM* _s_global_jvm = nullptr;
jobject _s_cloned_thiz = nullptr;
JNIEnv* _s_render_env = nullptr;
int _s_is_render_env_attached = 0;
JNIEnv* _s_io_env = nullptr;
int _s_is_io_env_attached = 0;
jmethodID _s_pixel_read_callback = nullptr;
jmethodID _s_snap_shot_callback = nullptr;
std::atomic<bool> _s_paused_render{false};
// Zero is the external OES kind in the header's encoding.
int _s_input_texture_type = 0;
ae::TextureObject* _s_output_texture = nullptr;
std::map<int64_t, std::string> _s_surface_map;
jobject _snap_shot_bitmap = nullptr;
std::mutex _snap_bitmap_mutex;
std::mutex _s_capture_tex_mutex;
std::vector<ae::TextureObject*> _s_capture_tex_obj;
ae::TextureObject* _watermark_texture_object = nullptr;
ae::OnSnapShotFinishCallback* _snap_shot_finished = nullptr;
ae::OnPixelReadFinishCallback* _s_pixel_read_finished = nullptr;
std::atomic<bool> _is_dump_algo_pixel{false};
int _pixel_index = 0;

}  // extern "C"

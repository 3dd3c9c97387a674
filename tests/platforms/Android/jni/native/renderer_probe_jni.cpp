// Test-only natives of the renderer programs: the dump folder, the listed pixel readers, a filter
// that inverts colours between the input and the outputs, and the capture list. Nothing here ships.
#include <jni.h>

#include <mutex>
#include <string>

#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter_manager.h"
#include "pixel_dump.h"

#define RENDERER_PROBE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_RendererProbe_##name

RENDERER_PROBE_NATIVE(void, setDumpFolder)(JNIEnv* env, jclass, jstring folder) {
    ae::set_pixel_dump_folder(ae::java_string_to_utf8(env, folder));
}

// "name:texture type:width x height:rotation;" of each listed reader, in creation order.
RENDERER_PROBE_NATIVE(jstring, readers)(JNIEnv* env, jclass) {
    std::string text;
    for (ae::BasePixelReader* reader : ae::FilterManager::get_instance()->get_pixel_readers()) {
        text += reader->get_name() + ":" + std::to_string(reader->get_pixel_attributes()->texture_type) + ":" +
                std::to_string(reader->get_pixel_width()) + "x" + std::to_string(reader->get_pixel_height()) + ":" +
                std::to_string(reader->get_pixel_reader_rotation()) + ";";
    }
    return ae::utf8_to_java_string(env, text);
}

// A filter drawing 255 minus each colour channel, fed by the input and feeding the outputs.
RENDERER_PROBE_NATIVE(jboolean, insertInvertFilter)(JNIEnv*, jclass) {
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    const std::string id = manager->create_filter_by_fragment_shader(
        "InvertFilter", "invert",
        "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; void main() { "
        "vec4 c = texture2D(color_map, v_tex_coord); gl_FragColor = vec4(1.0 - c.rgb, c.a); }",
        1, false);
    return !id.empty() && manager->connect_filter_to_camera(id) && manager->connect_filter_to_output(id);
}

RENDERER_PROBE_NATIVE(jint, captureTextureCount)(JNIEnv*, jclass) {
    std::lock_guard<std::mutex> lock(_s_capture_tex_mutex);
    return static_cast<jint>(_s_capture_tex_obj.size());
}

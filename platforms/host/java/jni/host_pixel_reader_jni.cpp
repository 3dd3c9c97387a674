// Stand-in for the engine library's pixel-reader natives, the least the Java stand-in needs to get
// frames back: a reader on the input source's live frames whose read-backs reach the renderer's
// "pixelReadCallback" on the render thread.
#include <jni.h>

#include <string>

#include "egl_backend/ar_renderer_natives.h"
#include "egl_backend/ar_renderer_state.h"
#include "egl_backend/java_string.h"
#include "engine/context/context.h"
#include "engine/filter_framework/base_pixel_reader.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/pixel_info.h"

namespace {

// Copies a plain 2D input texture into the reader's frame unchanged.
const char* const kCopyShader =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";
// A camera input is an external texture, which only an external sampler reads.
const char* const kCopyExternalShader =
    "#extension GL_OES_EGL_image_external : require\n"
    "precision lowp float; varying highp vec2 v_tex_coord; uniform samplerExternalOES color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// Sends every read-back to the renderer's Java pixelReadCallback, using the render thread's env
// and cloned renderer object; it gives false when any of these or the pixels are missing, else
// whether Java consumed the frame.
class JavaPixelReadCallback : public ae::OnPixelReadFinishCallback {
public:
    bool on_pixel_read_finished(ae::PixelInfo* pixels) override {
        JNIEnv* env = _s_render_env;
        if (!env || !_s_cloned_thiz || !_s_pixel_read_callback || !pixels->get_frame_pixel()) return false;
        const int length = pixels->get_frame_pixel_len();
        // The direct buffer wraps the reader's pixel memory and is not a copy of it.
        jobject buffer = env->NewDirectByteBuffer(pixels->get_frame_pixel(), length);
        jstring name = ae::utf8_to_java_string(env, pixels->get_name());
        const jboolean consumed = env->CallBooleanMethod(
            _s_cloned_thiz, _s_pixel_read_callback, buffer, static_cast<jlong>(pixels->get_frame_time_stamp()),
            pixels->_width, pixels->_height, pixels->get_rotation_mode(), pixels->get_pixel_format(), length, name, 0,
            -1);
        // Clears any exception the Java callback threw, so none stays pending on the render
        // thread's env.
        ae::clear_java_exception(env);
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(buffer);
        return consumed == JNI_TRUE;
    }
};

// The one callback that every reader made by attach shares; it keeps no state of its own.
JavaPixelReadCallback g_callback;

}  // namespace

extern "C" {

// A reader of width x height RGBA frames fed by the input source's live pass; 0 without a source.
JNIEXPORT jlong JNICALL Java_com_vantrel_ar_lumivo_host_HostPixelReader_attach(JNIEnv* env, jclass, jint width,
                                                                               jint height, jstring name) {
    ae::Source* source = ae::FilterManager::get_instance()->get_input_source();
    if (!source || width <= 0 || height <= 0) return 0;
    const std::string reader_name = ae::java_string_to_utf8(env, name);

    ae::BasePixelReader* reader = nullptr;
    // Builds the reader and its copy filter on the context's thread and waits, so `reader` is set
    // before it is added to the source below.
    ae::Context::get_instance()->run_sync([&] {
        ae::PixelInfo::Attributes attributes = ae::PixelInfo::_s_default_pixel_attributes;
        attributes.pixel_format = 0;
        attributes.texture_type = _s_input_texture_type;
        auto* info = new ae::PixelInfo(width, height, &attributes);
        info->set_name(reader_name);
        reader = new ae::BasePixelReader(info, &g_callback);
        // Drops this function's own reference to the pixel info once the reader has been given it.
        info->release(true);
        // Picks the external sampler when the input is an OES texture, as a camera input is, and
        // the 2D sampler otherwise.
        const bool external = _s_input_texture_type == INTERNAL_TEX_TYPE_OES;
        ae::Filter* copy =
            ae::Filter::create_with_fragment_shader_string(external ? kCopyExternalShader : kCopyShader, 1);
        // Sizes the copy to width x height, so what it hands the reader's read target matches the
        // frame the reader was made for.
        copy->on_size_changed(width, height);
        copy->add_target(reader->get_read_target());
        reader->set_input_filter(copy);
        // Same handover as below: the reader now holds the filter, so this reference goes.
        copy->release();
    });
    // Puts the reader on the live target, so it gets the input source's live frames.
    source->add_target(reader, ae::SourceTexture::kLiveTarget);
    reader->release();  // the source holds it now
    // The handle is the reader's address; detach only acts while the source still has it as a
    // target.
    return static_cast<jlong>(reinterpret_cast<intptr_t>(reader));
}

JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostPixelReader_detach(JNIEnv*, jclass, jlong handle) {
    ae::Source* source = ae::FilterManager::get_instance()->get_input_source();
    auto* reader = reinterpret_cast<ae::BasePixelReader*>(static_cast<intptr_t>(handle));
    // A zero handle, a missing source or a reader that is no longer a target does nothing.
    if (!source || !reader || !source->has_target(reader)) return;
    ae::Context::get_instance()->run_sync([&] { source->remove_target(reader); });
}

}  // extern "C"

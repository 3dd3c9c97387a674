// Test-only natives of the filter programs: make named filters, read their properties and run one
// pixel through a filter on the render thread. Nothing here ships.
#include <GLES2/gl2.h>
#include <jni.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "egl_backend/java_string.h"
#include "engine/context/context.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/source.h"
#include "engine/filter_framework/target.h"
#include "engine/filter_framework/target_view.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/effect_filter/independent_filter/lut_filter.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"
#include "engine/log/str_format.h"

#define FILTER_PROBE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_FilterProbe_##name

namespace {

ae::PropertyHelper* helper_of(JNIEnv* env, jstring id) {
    ae::Filter* filter = ae::FilterManager::get_instance()->get_filter_by_id(ae::java_string_to_utf8(env, id));
    return filter ? filter->get_property_helper() : nullptr;
}

// The first pixel of a 2D texture as 0xRRGGBBAA; render thread.
jint first_pixel(unsigned texture) {
    uint8_t rgba[4] = {0, 0, 0, 0};
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return static_cast<jint>((static_cast<uint32_t>(rgba[0]) << 24) | (rgba[1] << 16) | (rgba[2] << 8) | rgba[3]);
}

// Keeps the first pixel of what reaches input 0.
class PixelTarget : public ae::Target {
public:
    PixelTarget() : Target(1) {}
    void update(long long pts) override {
        rgba = first_pixel(get_input_textures().begin()->second.texture->get_texture());
        Target::update(pts);
    }
    jint rgba = 0;
};

}  // namespace

// The new filter's id ("" when it cannot be made); render thread.
FILTER_PROBE_NATIVE(jstring, make)(JNIEnv* env, jclass, jstring type, jstring name, jboolean reuse) {
    // The effect filter classes join as a case's engine starts; no case runs here.
    ae::EffectFilterRegisterHelper::get_instance()->notify_effect_filter_register();
    return ae::utf8_to_java_string(
        env, ae::FilterManager::get_instance()->create_filter(ae::java_string_to_utf8(env, type),
                                                             ae::java_string_to_utf8(env, name), reuse != JNI_FALSE));
}

// The float property, NaN without one.
FILTER_PROBE_NATIVE(jfloat, floatProperty)(JNIEnv* env, jclass, jstring id, jstring name) {
    float value = 0;
    ae::PropertyHelper* helper = helper_of(env, id);
    return helper && helper->get_property(ae::java_string_to_utf8(env, name), value) ? value : NAN;
}

// The int property, INT_MIN without one.
FILTER_PROBE_NATIVE(jint, intProperty)(JNIEnv* env, jclass, jstring id, jstring name) {
    int value = 0;
    ae::PropertyHelper* helper = helper_of(env, id);
    return helper && helper->get_property(ae::java_string_to_utf8(env, name), value) ? value : INT32_MIN;
}

// The intensity a colour-lookup filter draws with (the property keeps what was written), NaN for
// any other filter.
FILTER_PROBE_NATIVE(jfloat, lutIntensity)(JNIEnv* env, jclass, jstring id) {
    auto* lut = dynamic_cast<ae::LUTFilter*>(
        ae::FilterManager::get_instance()->get_filter_by_id(ae::java_string_to_utf8(env, id)));
    return lut ? lut->get_intensity() : NAN;
}

// One pixel 0xRRGGBBAA drawn through the filter; the output the same way. Render thread.
FILTER_PROBE_NATIVE(jint, drawPixel)(JNIEnv* env, jclass, jstring id, jint rgba) {
    ae::Filter* filter = ae::FilterManager::get_instance()->get_filter_by_id(ae::java_string_to_utf8(env, id));
    if (!filter) return 0;
    uint8_t in[4] = {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                     static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
    ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
    ae::TextureObject* texture = ae::Context::get_instance()->get_texture_pool()->fetch_object(1, 1, &attributes);
    texture->upload_pixels(in);
    texture->get_texture();
    auto* capture = new PixelTarget();
    ae::Source input;
    filter->add_target(capture);
    input.add_target(filter);
    input.set_texture_object(texture, ae::ROTATION_NONE);
    texture->release(true);
    input.proceed(true, 1);
    input.release_texture_object(true);
    input.remove_all_targets();
    filter->remove_target(capture);
    const jint result = capture->rgba;
    capture->release();
    return result;
}

// A 4 x 4 texture output's id; render thread.
FILTER_PROBE_NATIVE(jstring, makeTextureOutput)(JNIEnv* env, jclass) {
    ae::TextureObject::Attributes attributes = ae::TextureObject::_s_default_texture_attributes;
    ae::TextureObject* texture = ae::Context::get_instance()->get_texture_pool()->fetch_object(4, 4, &attributes);
    const std::string id = ae::FilterManager::get_instance()->create_output_target(texture, ae::ROTATION_NONE,
                                                                                  ae::FILL_MODE_KEEP);
    texture->release(true);
    return ae::utf8_to_java_string(env, id);
}

// "off", or "pixel P rect x,y,w,h" of the view's watermark, P its first pixel as RRGGBBAA hex;
// render thread.
FILTER_PROBE_NATIVE(jstring, watermark)(JNIEnv* env, jclass, jstring id) {
    auto* view = dynamic_cast<ae::TargetView*>(
        ae::FilterManager::get_instance()->find_output_target(ae::java_string_to_utf8(env, id)));
    if (!view) return ae::utf8_to_java_string(env, "no view");
    if (!view->is_watermark_used()) return ae::utf8_to_java_string(env, "off");
    const float* rect = view->get_watermark_rect();
    return ae::utf8_to_java_string(
        env, ae::str_format("pixel %08x rect %g,%g,%g,%g", static_cast<uint32_t>(first_pixel(view->get_watermark_texture_id())),
                            static_cast<double>(rect[0]), static_cast<double>(rect[1]), static_cast<double>(rect[2]),
                            static_cast<double>(rect[3])));
}

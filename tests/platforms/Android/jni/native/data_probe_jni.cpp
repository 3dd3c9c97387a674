// Test-only natives of the data-interaction programs: looks inside algorithm records, the landmark
// store, the shared environment, the mask texture name and the log switches, a recorder of the
// gestures the current application receives, and a pixel-pack buffer for the GL reader. Nothing
// here ships.
#include <GLES3/gl3.h>
#include <jni.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "egl_backend/java_string.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/algo_handle.h"
#include "engine/base/data/algo_handle_registry.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/landmark.h"
#include "engine/log/log.h"
#include "engine/log/str_format.h"
#include "engine/rendering/render/cached_texture_ids.h"

#define PROBE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_DataProbe_##name

namespace {

std::string points_text(const std::vector<ae::FacePoint3>& points) {
    std::string text;
    for (const ae::FacePoint3& point : points) {
        text += ae::str_format(" (%g,%g,%g)", static_cast<double>(point.x), static_cast<double>(point.y),
                               static_cast<double>(point.z));
    }
    return text;
}

}  // namespace

// "type T WxH int60 N status S faces F: (x,y,z)..." of a live record.
PROBE_NATIVE(jstring, record)(JNIEnv* env, jclass, jlong address) {
    const auto* handle = reinterpret_cast<const ae::AlgoHandle*>(static_cast<intptr_t>(address));
    const auto* bytes = reinterpret_cast<const unsigned char*>(handle);
    int at60 = 0;
    std::memcpy(&at60, bytes + 60, sizeof(at60));
    std::string text = ae::str_format("type %d %dx%d int60 %d", handle->type, handle->width, handle->height, at60);
    if (const ae::FaceResult* face = handle->face_result) {
        text += ae::str_format(" status %d faces %zu:", face->status, face->landmarks.size());
        for (const auto& points : face->landmarks) text += points_text(points) + ";";
    }
    return ae::utf8_to_java_string(env, text);
}

// "ids I... poses P t (x,y,z)..." of a live face record: its face ids, then each head pose's
// translation, one decimal.
PROBE_NATIVE(jstring, facePoses)(JNIEnv* env, jclass, jlong address) {
    const auto* handle = reinterpret_cast<const ae::AlgoHandle*>(static_cast<intptr_t>(address));
    std::string text = "ids";
    if (const ae::FaceResult* face = handle->face_result) {
        for (int64_t id : face->face_ids) text += ae::str_format(" %lld", static_cast<long long>(id));
        text += ae::str_format(" poses %zu", face->poses.size());
        for (const ae::FacePoseRecord* pose : face->poses) {
            text += ae::str_format(" t (%.1f,%.1f,%.1f)", static_cast<double>(pose->head_pose[12]),
                                   static_cast<double>(pose->head_pose[13]), static_cast<double>(pose->head_pose[14]));
        }
    }
    return ae::utf8_to_java_string(env, text);
}

namespace {

std::vector<std::unique_ptr<ae::AlgoHandle>> s_library_records;

}  // namespace

// A record of the type as the algorithm library announces it, with a face result whatever its type.
PROBE_NATIVE(jlong, libraryRecord)(JNIEnv*, jclass, jint type) {
    static ae::FaceResult face{};
    face.status = 200;
    face.landmarks.assign(1, std::vector<ae::FacePoint3>(3));
    auto& record = s_library_records.emplace_back(std::make_unique<ae::AlgoHandle>());
    record->type = type;
    record->width = 320;
    record->height = 240;
    record->face_result = &face;
    ae::AlgoHandleRegistry::instance().add(record.get());
    return static_cast<jlong>(reinterpret_cast<intptr_t>(record.get()));
}

// "faces N points P frame WxH" of the store's current slot, "empty" when it holds no face.
PROBE_NATIVE(jstring, landmarkStore)(JNIEnv* env, jclass) {
    ae::LandMarkSlot* slot = ae::LandMark::get_instance()->get_current_face_result();
    std::string text = "empty";
    if (slot && slot->try_take()) {
        if (!slot->landmarks.empty()) {
            text = ae::str_format("faces %zu points %zu frame %gx%g", slot->landmarks.size(), slot->landmarks[0].size(),
                                  static_cast<double>(slot->frame_width), static_cast<double>(slot->frame_height));
        }
        slot->release();
    }
    return ae::utf8_to_java_string(env, text);
}

namespace {

std::mutex s_gesture_mutex;
std::string s_gestures;

}  // namespace

// From now on the current application's gestures are written down, every field, instead of going
// to its gesture controller.
PROBE_NATIVE(jboolean, recordGestures)(JNIEnv*, jclass) {
    ae::ARApplication* application = ae::ar_application_get_current_ar_application();
    if (!application) return JNI_FALSE;
    application->input_callbacks().gesture = [](const ae::GestureEvent* event) {
        std::string text = ae::str_format("%s time %lld fingers %d", event->type.c_str(),
                                          static_cast<long long>(event->time), event->get_finger_count());
        for (const ae::GestureTouchPoint& point : event->get_touch_points()) {
            text += ae::str_format(" [%d %g %g %g %g]", point.id, static_cast<double>(point.x),
                                   static_cast<double>(point.y), static_cast<double>(point.p),
                                   static_cast<double>(point.q));
        }
        text += ae::str_format(" pos %g %g swipe %s angle %g flag %d;", static_cast<double>(event->pos.x),
                               static_cast<double>(event->pos.y), event->swipe_direction.c_str(),
                               static_cast<double>(event->delta_angle), event->get_flag() ? 1 : 0);
        std::lock_guard<std::mutex> lock(s_gesture_mutex);
        s_gestures += text;
    };
    return JNI_TRUE;
}

PROBE_NATIVE(jstring, takeGestures)(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(s_gesture_mutex);
    jstring text = ae::utf8_to_java_string(env, s_gestures);
    s_gestures.clear();
    return text;
}

// Stores a number in the shared environment as a script's table does: a float, and its int.
PROBE_NATIVE(void, putScriptNumber)(JNIEnv* env, jclass, jstring key, jint value) {
    ae::MapData* environment = ae::ar_application_get_shared_environment();
    const std::string name = ae::java_string_to_utf8(env, key);
    environment->put_float(name, static_cast<float>(value));
    environment->put_fallback_int(name, value);
}

// The int under the key in the shared environment, -1 when there is none.
PROBE_NATIVE(jint, environmentInt)(JNIEnv* env, jclass, jstring key) {
    return ae::ar_application_get_shared_environment()->get_int_or(ae::java_string_to_utf8(env, key), -1);
}

PROBE_NATIVE(jint, dataPipeSize)(JNIEnv*, jclass) { return ae::ar_application_get_native_data_pipe()->get_size(); }

PROBE_NATIVE(jint, maskTextureId)(JNIEnv*, jclass) { return ae::get_segmentation_mask_texture_id(); }

// "IDWE" switches as digits, INFO first.
PROBE_NATIVE(jstring, logSwitches)(JNIEnv* env, jclass) {
    std::string text;
    for (uint8_t on : g_log_level_switch) text += on ? '1' : '0';
    return ae::utf8_to_java_string(env, text);
}

namespace {

GLuint s_framebuffer = 0;
GLuint s_colour = 0;
GLuint s_pack_buffer = 0;

}  // namespace

// On the render thread: a width x height framebuffer cleared to the colour, bound for reading,
// and a zeroed pack buffer of its size bound for packing.
PROBE_NATIVE(void, bindPackBuffer)(JNIEnv*, jclass, jint width, jint height, jfloat r, jfloat g, jfloat b, jfloat a) {
    glGenTextures(1, &s_colour);
    glBindTexture(GL_TEXTURE_2D, s_colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &s_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_colour, 0);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> zeros(static_cast<size_t>(width) * height * 4, 0);
    glGenBuffers(1, &s_pack_buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s_pack_buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STREAM_READ);
}

// On the render thread: the pack buffer's bytes, with buffer and framebuffer still bound.
PROBE_NATIVE(jbyteArray, packBufferBytes)(JNIEnv* env, jclass, jint length) {
    glFinish();
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, length, GL_MAP_READ_BIT);
    jbyteArray bytes = env->NewByteArray(length);
    if (mapped) env->SetByteArrayRegion(bytes, 0, length, static_cast<const jbyte*>(mapped));
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    return bytes;
}

// On the render thread: unbinds and deletes what bindPackBuffer made.
PROBE_NATIVE(void, releasePackBuffer)(JNIEnv*, jclass) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &s_pack_buffer);
    glDeleteFramebuffers(1, &s_framebuffer);
    glDeleteTextures(1, &s_colour);
    s_pack_buffer = s_framebuffer = s_colour = 0;
}

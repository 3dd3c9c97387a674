// Lets Java test programs see what the native side logged: the host log sink, copied into Java
// strings "<priority> <tag> <text>".
#include <jni.h>

#include <mutex>
#include <string>
#include <vector>

#include "egl_backend/java_string.h"
#include "host/log_sink.h"

namespace {

// Guards g_lines: the sink installed below and lines() both lock it, so lines logged on any thread
// do not race with Java's copy.
std::mutex g_lines_mutex;
std::vector<std::string> g_lines;

}  // namespace

extern "C" {

// Clears the lines of an earlier capture before installing the sink, so each capture starts empty;
// the sink that set_log_sink hands back is dropped.
JNIEXPORT void JNICALL Java_com_vantrel_ar_lumivo_host_HostLog_startCapture(JNIEnv*, jclass) {
    {
        std::lock_guard<std::mutex> lock(g_lines_mutex);
        g_lines.clear();
    }
    ae::host::set_log_sink([](int priority, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(g_lines_mutex);
        g_lines.push_back(std::to_string(priority) + " " + tag + " " + text);
    });
}

JNIEXPORT jobjectArray JNICALL Java_com_vantrel_ar_lumivo_host_HostLog_lines(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_lines_mutex);
        // Copies under the lock and builds Java strings after it, so JNI calls never hold the
        // mutex; the lines stay, and every call returns all of them since startCapture.
        lines = g_lines;
    }
    jclass string_class = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), string_class, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring line = ae::utf8_to_java_string(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        // Freeing each string's local reference keeps a long log from piling up local references
        // in this one native call.
        env->DeleteLocalRef(line);
    }
    env->DeleteLocalRef(string_class);
    return array;
}

}  // extern "C"

#include "egl_backend/java_string.h"

#include <cstring>

#include "engine/log/log.h"

namespace ae {

namespace {

struct StringClass {
    jclass string_class = nullptr;
    jmethodID init_from_bytes = nullptr;  // String(byte[], String charset)
    jmethodID get_bytes = nullptr;        // byte[] getBytes(String charset)
    jstring charset = nullptr;
};

// Looked up once per process: java.lang.String is loaded by the boot loader and never unloaded,
// so its ids and a global reference stay valid on every thread.
const StringClass& string_class(JNIEnv* env) {
    static const StringClass found = [env] {
        StringClass made;
        jclass local = env->FindClass("java/lang/String");
        made.string_class = static_cast<jclass>(env->NewGlobalRef(local));
        made.init_from_bytes = env->GetMethodID(local, "<init>", "([BLjava/lang/String;)V");
        made.get_bytes = env->GetMethodID(local, "getBytes", "(Ljava/lang/String;)[B");
        jstring charset = env->NewStringUTF("UTF-8");
        made.charset = static_cast<jstring>(env->NewGlobalRef(charset));
        env->DeleteLocalRef(charset);
        env->DeleteLocalRef(local);
        return made;
    }();
    return found;
}

// No JNI call may follow a pending exception (an out-of-memory error here): it is cleared, logged.
bool java_threw(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java string %s failed\n", what);
    return true;
}

}  // namespace

std::string java_string_to_utf8(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    const StringClass& strings = string_class(env);
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, strings.get_bytes, strings.charset));
    if (java_threw(env, "encoding") || !bytes) return std::string();
    std::string result(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()), reinterpret_cast<jbyte*>(&result[0]));
    env->DeleteLocalRef(bytes);
    result.resize(std::strlen(result.c_str()));
    return result;
}

jstring utf8_to_java_string(JNIEnv* env, const char* text) {
    if (!text) text = "";
    const StringClass& strings = string_class(env);
    const auto length = static_cast<jsize>(std::strlen(text));
    jbyteArray bytes = env->NewByteArray(length);
    if (java_threw(env, "allocation") || !bytes) return nullptr;
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    auto result = static_cast<jstring>(env->NewObject(strings.string_class, strings.init_from_bytes, bytes, strings.charset));
    env->DeleteLocalRef(bytes);
    if (java_threw(env, "decoding")) return nullptr;
    return result;
}

}  // namespace ae

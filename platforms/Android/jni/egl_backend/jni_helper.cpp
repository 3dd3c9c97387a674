#include "jni_helper.h"

namespace ae {

JavaVM* JniHelper::s_g_jvm = nullptr;

int JniHelper::jni_setup_thread_env(JNIEnv** env) {
    if (!s_g_jvm) return -1;
    if (s_g_jvm->GetEnv(reinterpret_cast<void**>(env), JNI_VERSION_1_4) == JNI_OK) return 0;
    // As a daemon, so that an attached worker never keeps the VM from exiting.
    return s_g_jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), nullptr) == JNI_OK ? 0 : -1;
}

}  // namespace ae

#include "egl_backend/jni_helper.h"

#include <pthread.h>

namespace ae {

JavaVM* JniHelper::s_g_jvm = nullptr;

namespace {

pthread_key_t g_env_key;
pthread_once_t g_env_key_once = PTHREAD_ONCE_INIT;

// Runs when a thread that still holds an environment ends: a thread must not exit attached.
void detach_on_thread_exit(void* env) {
    if (!env) return;
    if (JniHelper::s_g_jvm) JniHelper::s_g_jvm->DetachCurrentThread();
    pthread_setspecific(g_env_key, nullptr);
}

void make_env_key() { pthread_key_create(&g_env_key, detach_on_thread_exit); }

}  // namespace

int JniHelper::jni_setup_thread_env(JNIEnv** env) {
    if (!s_g_jvm) return -1;
    pthread_once(&g_env_key_once, make_env_key);
    if (auto* held = static_cast<JNIEnv*>(pthread_getspecific(g_env_key))) {
        *env = held;
        return 0;
    }
    // A thread Java started (or someone else attached) keeps its environment and is never
    // detached by this helper.
    JNIEnv* existing = nullptr;
    if (s_g_jvm->GetEnv(reinterpret_cast<void**>(&existing), JNI_VERSION_1_6) == JNI_OK && existing) {
        *env = existing;
        return 0;
    }
    // As a daemon, so that an attached worker never keeps the VM from exiting.
    JNIEnv* attached = nullptr;
    if (s_g_jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK || !attached) {
        return -1;
    }
    pthread_setspecific(g_env_key, attached);
    *env = attached;
    return 0;
}

void JniHelper::jni_detach_thread_env() {
    pthread_once(&g_env_key_once, make_env_key);
    if (!pthread_getspecific(g_env_key)) return;
    pthread_setspecific(g_env_key, nullptr);
    if (s_g_jvm) s_g_jvm->DetachCurrentThread();
}

}  // namespace ae

// Gives threads that Java did not start (the GL workers) a JNIEnv of their own, attached once per
// thread and detached on request or, failing that, when the thread ends.
#pragma once

#include <jni.h>

namespace ae {

class JniHelper {
public:
    // Set when a library is loaded by the VM and again by the renderer's context set-up.
    static JavaVM* s_g_jvm;

    // The calling thread's environment in *env and 0; -1 (env untouched) without a VM or when
    // attaching fails.
    static int jni_setup_thread_env(JNIEnv** env);
    // Detaches the calling thread only if this helper attached it.
    static void jni_detach_thread_env();
};

}  // namespace ae

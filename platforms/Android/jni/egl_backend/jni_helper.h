// Gives engine threads that Java did not start a JNIEnv of their own.
#pragma once

#include <jni.h>

namespace ae {

class JniHelper {
public:
    static JavaVM* s_g_jvm;

    // The calling thread's environment in *env and 0; -1 without a VM or when attaching fails.
    static int jni_setup_thread_env(JNIEnv** env);
};

}  // namespace ae

// The Java VM the JNI benchmarks call the natives from.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace ae::bench {

// Starts the process's one VM with `options` (each "-D..." or the like) on the first call and
// returns its environment, or null when it cannot start. Later calls return the same environment
// and ignore their options: a VM cannot be made again once destroyed.
inline JNIEnv* java_vm_env(std::vector<std::string> options = {}) {
    static JNIEnv* env = [&]() -> JNIEnv* {
        std::vector<JavaVMOption> vm_options;
        for (std::string& option : options) vm_options.push_back({&option[0], nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = static_cast<jint>(vm_options.size());
        args.options = vm_options.empty() ? nullptr : vm_options.data();
        args.ignoreUnrecognized = JNI_TRUE;
        JavaVM* vm = nullptr;
        JNIEnv* made = nullptr;
        return JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&made), &args) == JNI_OK ? made : nullptr;
    }();
    return env;
}

}  // namespace ae::bench

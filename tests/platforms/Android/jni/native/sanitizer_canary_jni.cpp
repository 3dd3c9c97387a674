// Planted faults for the sanitizer checks of the Java-driven tests: a counter bumped without a
// guard from whichever Java threads call in, and a block that is allocated and forgotten. Only the
// canary programs call them; each run must make its check report, or the check has gone blind.
#include <jni.h>

#include <cstdint>

#define CANARY_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_SanitizerCanary_##name

namespace {

long _s_unguarded_count = 0;
// Holds the last block only as a number, so that nothing a leak check scans points at it.
volatile uintptr_t _s_forgotten_address = 0;

}  // namespace

CANARY_NATIVE(void, bumpUnguarded)(JNIEnv*, jclass, jint times) {
    for (jint i = 0; i < times; ++i) ++_s_unguarded_count;
}

CANARY_NATIVE(void, forget)(JNIEnv*, jclass, jint bytes) {
    char* block = new char[static_cast<size_t>(bytes > 0 ? bytes : 1)];
    block[0] = 1;
    _s_forgotten_address = reinterpret_cast<uintptr_t>(block) ^ UINTPTR_MAX;
}

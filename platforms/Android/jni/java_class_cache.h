// Java classes and method ids the natives call, looked up once when the library is loaded so that
// no conversion or callback has to look anything up per call. Written only by JNI_OnLoad, read
// afterwards from any thread without a lock.
#pragma once

#include <jni.h>

namespace ae {

struct JavaClassCache {
    jclass integer_class = nullptr;
    jmethodID integer_init = nullptr;
    jmethodID integer_int_value = nullptr;
    jclass float_class = nullptr;
    jmethodID float_init = nullptr;
    jmethodID float_float_value = nullptr;
    jclass float_array_class = nullptr;
    jclass string_class = nullptr;
    jclass hashmap_class = nullptr;
    jmethodID hashmap_init = nullptr;
    jmethodID hashmap_put = nullptr;
    jmethodID hashmap_get = nullptr;
    jmethodID hashmap_key_set = nullptr;
    jclass vector3f_class = nullptr;
    jmethodID vector3f_init = nullptr;
    jmethodID vector3f_to_array = nullptr;
    jclass vector4f_class = nullptr;
    jmethodID vector4f_init = nullptr;
    jmethodID vector4f_to_array = nullptr;
    jclass matrix_class = nullptr;
    jmethodID matrix_init = nullptr;
    jmethodID matrix_get_matrix = nullptr;
    jmethodID matrix_set_matrix = nullptr;
    jclass arraylist_class = nullptr;
    jmethodID arraylist_init = nullptr;
    jmethodID arraylist_to_array = nullptr;
    jmethodID arraylist_add = nullptr;
    jclass set_class = nullptr;
    jmethodID set_to_array = nullptr;
    jclass message_class = nullptr;
    jmethodID message_receive = nullptr;  // static
};

// The static callbacks of LMVDataInteraction.
struct InteractionCallbacks {
    jclass interaction_class = nullptr;
    jmethodID update_video_frame = nullptr;
    jmethodID update_webview_frame = nullptr;
    jmethodID set_value = nullptr;
    jmethodID get_value = nullptr;
    jmethodID on_interaction_finish = nullptr;
};

extern JavaClassCache g_utilclasses;
extern InteractionCallbacks g_interaction;

// Clears a pending Java exception; true when there was one.
bool clear_exception(JNIEnv* env);

// A global reference of the named class (the local one deleted); null, logged and with the
// pending exception cleared, when the class does not exist.
jclass find_class_asglobal(JNIEnv* env, const char* name);

// Looks a method up; null, logged and with the pending exception cleared, when it does not exist.
jmethodID find_method(JNIEnv* env, jclass clazz, const char* name, const char* signature, bool is_static);

// Fills g_interaction unless an earlier load did; false (cache left empty) when a lookup fails.
bool init_interaction_callbacks(JNIEnv* env);

}  // namespace ae

/*
 * Looks up Java classes and method ids once and keeps them in two process-wide caches:
 * g_utilclasses for boxed numbers, collections, vector and matrix types and the message receiver,
 * and g_interaction for the static callbacks of the data-interaction class. find_class_asglobal
 * turns a found class into a global reference that outlives the calling native, and find_method
 * reports and clears a failed lookup. Each initialiser fills a local copy, checks every slot and
 * publishes only a complete set, releasing the class references it made otherwise. Once a set is
 * published, later calls return at once.
 */
#include "java_class_cache.h"

#include "engine/log/log.h"

namespace ae {

JavaClassCache g_utilclasses;
InteractionCallbacks g_interaction;

// A missing class or method leaves a NoClassDefFoundError or NoSuchMethodError pending, and a Java
// callback may throw; either would poison the next JNI call on the thread, so it is cleared here and
// the caller reports the failure instead.
bool clear_exception(JNIEnv* env) {
    // Returns false when nothing is pending and true after clearing an exception.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Returns null, with the exception cleared, when the class is missing; otherwise the caller owns
// the global reference and must release it with DeleteGlobalRef.
jclass find_class_asglobal(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) {
        clear_exception(env);
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java class %s not found\n", name);
        return nullptr;
    }
    // The local reference is valid only during the current native call, while the global one stays
    // valid on any thread until it is deleted.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

jmethodID find_method(JNIEnv* env, jclass clazz, const char* name, const char* signature, bool is_static) {
    // A null class gives null without any JNI call, so a missing class makes all of its methods
    // null and the single completeness check catches it.
    if (!clazz) return nullptr;
    // is_static chooses the lookup kind; an id from one kind cannot be used with calls of the
    // other.
    jmethodID id = is_static ? env->GetStaticMethodID(clazz, name, signature) : env->GetMethodID(clazz, name, signature);
    if (!id) {
        clear_exception(env);
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "java method %s%s not found\n", name, signature);
    }
    return id;
}

bool init_interaction_callbacks(JNIEnv* env) {
    // The class is the loaded marker, because it is published only together with every method id.
    if (g_interaction.interaction_class) return true;
    InteractionCallbacks found;
    found.interaction_class = find_class_asglobal(env, "com/vantrel/ar/lumivo/core/engine/LMVDataInteraction");
    jclass c = found.interaction_class;
    found.update_video_frame = find_method(
        env, c, "updateVideoFrame", "(Ljava/lang/Object;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V", true);
    found.update_webview_frame = find_method(env, c, "updateWebViewFrame", "(Ljava/lang/Object;II)Z", true);
    found.set_value = find_method(env, c, "setValue", "(Ljava/lang/Object;ILjava/lang/String;Ljava/lang/String;)V", true);
    found.get_value =
        find_method(env, c, "getValue", "(Ljava/lang/Object;ILjava/lang/String;)Ljava/lang/String;", true);
    found.on_interaction_finish = find_method(env, c, "onInteractionFinish", "(Ljava/lang/Object;FFF)V", true);
    // Only the class reference needs releasing; method ids hold nothing. g_interaction stays
    // empty, so the next call tries again.
    if (!c || !found.update_video_frame || !found.update_webview_frame || !found.set_value || !found.get_value ||
        !found.on_interaction_finish) {
        if (c) env->DeleteGlobalRef(c);
        return false;
    }
    g_interaction = found;
    return true;
}

}  // namespace ae

#include "bridge_helper_android.h"

namespace ae {

bool BridgeHelperAndroid::init_class(JNIEnv* env) {
    // integer_class is set only by publishing a complete copy, so it marks the cache as loaded.
    if (g_utilclasses.integer_class) return true;
    // Filled into a copy and published only when complete, so that a failed load leaves the cache
    // empty and a later load tries again.
    JavaClassCache c;
    c.string_class = find_class_asglobal(env, "java/lang/String");
    c.hashmap_class = find_class_asglobal(env, "java/util/HashMap");
    c.hashmap_init = find_method(env, c.hashmap_class, "<init>", "()V", false);
    c.hashmap_put =
        find_method(env, c.hashmap_class, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;", false);
    c.hashmap_get = find_method(env, c.hashmap_class, "get", "(Ljava/lang/Object;)Ljava/lang/Object;", false);
    c.hashmap_key_set = find_method(env, c.hashmap_class, "keySet", "()Ljava/util/Set;", false);
    c.set_class = find_class_asglobal(env, "java/util/Set");
    c.set_to_array = find_method(env, c.set_class, "toArray", "()[Ljava/lang/Object;", false);
    c.float_class = find_class_asglobal(env, "java/lang/Float");
    c.float_init = find_method(env, c.float_class, "<init>", "(F)V", false);
    c.float_float_value = find_method(env, c.float_class, "floatValue", "()F", false);
    // "[F" is the JNI name of the float[] class.
    c.float_array_class = find_class_asglobal(env, "[F");
    c.integer_class = find_class_asglobal(env, "java/lang/Integer");
    c.integer_init = find_method(env, c.integer_class, "<init>", "(I)V", false);
    c.integer_int_value = find_method(env, c.integer_class, "intValue", "()I", false);
    c.vector3f_class = find_class_asglobal(env, "com/vantrel/ar/lumivo/representation/Vector3f");
    c.vector3f_init = find_method(env, c.vector3f_class, "<init>", "(FFF)V", false);
    c.vector3f_to_array = find_method(env, c.vector3f_class, "toArray", "()[F", false);
    c.vector4f_class = find_class_asglobal(env, "com/vantrel/ar/lumivo/representation/Vector4f");
    c.vector4f_init = find_method(env, c.vector4f_class, "<init>", "(FFFF)V", false);
    c.vector4f_to_array = find_method(env, c.vector4f_class, "toArray", "()[F", false);
    c.matrix_class = find_class_asglobal(env, "com/vantrel/ar/lumivo/representation/Matrixf4x4");
    c.matrix_init = find_method(env, c.matrix_class, "<init>", "()V", false);
    c.matrix_get_matrix = find_method(env, c.matrix_class, "getMatrix", "()[F", false);
    c.matrix_set_matrix = find_method(env, c.matrix_class, "setMatrix", "([F)V", false);
    c.arraylist_class = find_class_asglobal(env, "java/util/ArrayList");
    c.arraylist_init = find_method(env, c.arraylist_class, "<init>", "()V", false);
    c.arraylist_to_array = find_method(env, c.arraylist_class, "toArray", "()[Ljava/lang/Object;", false);
    c.arraylist_add = find_method(env, c.arraylist_class, "add", "(Ljava/lang/Object;)Z", false);
    c.message_class = find_class_asglobal(env, "com/vantrel/ar/lumivo/core/message/LMVMessage");
    c.message_receive =
        find_method(env, c.message_class, "receiveMsgFromEngine", "(Ljava/lang/Object;IILjava/util/HashMap;I)V", true);

    // Lists every class reference and method id, so that a single null among them fails the whole
    // load.
    const void* slots[] = {c.integer_class, c.integer_init, c.integer_int_value, c.float_class, c.float_init,
                           c.float_float_value, c.float_array_class, c.string_class, c.hashmap_class,
                           c.hashmap_init, c.hashmap_put, c.hashmap_get, c.hashmap_key_set, c.vector3f_class,
                           c.vector3f_init, c.vector3f_to_array, c.vector4f_class, c.vector4f_init,
                           c.vector4f_to_array, c.matrix_class, c.matrix_init, c.matrix_get_matrix,
                           c.matrix_set_matrix, c.arraylist_class, c.arraylist_init, c.arraylist_to_array,
                           c.arraylist_add, c.set_class, c.set_to_array, c.message_class, c.message_receive};
    for (const void* slot : slots) {
        if (slot) continue;
        // These are all eleven global class references made above; each one that exists is
        // released before returning false.
        jclass classes[] = {c.integer_class, c.float_class, c.float_array_class, c.string_class, c.hashmap_class,
                            c.vector3f_class, c.vector4f_class, c.matrix_class, c.arraylist_class, c.set_class,
                            c.message_class};
        for (jclass clazz : classes) {
            if (clazz) env->DeleteGlobalRef(clazz);
        }
        return false;
    }
    // Publishing copies the whole struct at once, after every slot has been checked.
    g_utilclasses = c;
    return true;
}

}  // namespace ae

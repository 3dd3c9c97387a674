// Natives of LMVEngine3D and LMVNumber: the current scene, the gesture move plane, blend-shape
// weights, and the rotation between two vectors. Only the current-scene lookup is behind the
// version guard: the others hand out nothing that a mismatched Java side could misuse.
#include <jni.h>

#include <string>
#include <unordered_map>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "bridge_helper_android.h"
#include "egl_backend/jni_version_guard.h"
#include "engine/log/log.h"
#include "engine/warpper/native_scene_api.h"
#include "engine3d_handles.h"
#include "engine_thread_handoff.h"

#define AE_ENGINE3D_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine3d_LMVEngine3D_##name
#define AE_NUMBER_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine3d_LMVNumber_##name

AE_ENGINE3D_NATIVE(jlong, nativeGetCurrentScene)(JNIEnv*, jclass) {
    AE_JNI_VERSION_GUARD(ae::k_no_handle);
    return ae::engine3d_handle(ae::ar_application_get_current_scene());
}

AE_ENGINE3D_NATIVE(void, nativeSetMovePlane)(JNIEnv*, jclass, jfloat a, jfloat b, jfloat c, jfloat d) {
    ae::ar_application_set_move_plane(ae::ARVec4(a, b, c, d));
}

AE_ENGINE3D_NATIVE(void, nativeSetBlendShape)(JNIEnv* env, jclass, jobjectArray names, jdoubleArray weights) {
    const jsize count = names ? env->GetArrayLength(names) : 0;
    if (count == 0 || !weights || env->GetArrayLength(weights) != count) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "nativeSetBlendShape: %d names and %d weights, ignored\n",
               static_cast<int>(count), weights ? static_cast<int>(env->GetArrayLength(weights)) : 0);
        return;
    }
    std::unordered_map<std::string, float> map;
    for (jsize i = 0; i < count; ++i) {
        auto name = static_cast<jstring>(env->GetObjectArrayElement(names, i));
        jdouble weight = 0.0;
        env->GetDoubleArrayRegion(weights, i, 1, &weight);
        std::string text;
        // A null name among the others drops only its own entry.
        if (ae::engine3d_string(env, name, text, "nativeSetBlendShape")) map[text] = static_cast<float>(weight);
        if (name) env->DeleteLocalRef(name);
    }
    // Posting would otherwise set up a render context behind the renderer's back.
    if (!ae::engine_contexts_ready()) {
        ae::log_without_render_context("nativeSetBlendShape");
        return;
    }
    ae::ar_application_set_blend_shape_data(std::move(map));
}

// The steps and constants of glm's rotation between two unit vectors, including the half turn's w
// of cos(pi / 2) in float, -4.371139e-08.
AE_NUMBER_NATIVE(jfloatArray, nativeRotationBetweenVector)(JNIEnv* env, jclass, jfloat x1, jfloat y1, jfloat z1,
                                                           jfloat x2, jfloat y2, jfloat z2) {
    const glm::quat rotation = glm::rotation(glm::vec3(x1, y1, z1), glm::vec3(x2, y2, z2));
    return ae::BridgeHelperAndroid::vec4_to_jfloat_array(env, glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
}

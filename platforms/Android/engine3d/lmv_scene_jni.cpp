// Natives of LMVScene: the scene's nodes by name, its name, active camera, relocation, visibility
// and off-screen guidance. The camera and visibility natives also answer -1 or do nothing while no
// main application runs.
#include <jni.h>

#include <string>

#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/native_node_api.h"
#include "engine/warpper/native_scene_api.h"
#include "engine3d_handles.h"

// Binds each native below to the LMVScene static method of the same name.
#define AE_SCENE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_core_engine3d_LMVScene_##name

namespace {

// Shared by the name lookups: -1 when the scene or the name is refused, 0 when the scene has no
// such node.
jlong node_by_name(JNIEnv* env, jlong scene_handle, jstring name, const char* native) {
    ae::ARScene* scene = ae::engine3d_scene(scene_handle, native);
    std::string text;
    if (!scene || !ae::engine3d_string(env, name, text, native)) return ae::k_no_handle;
    return ae::engine3d_handle(ae::ar_scene_get_node_by_name(scene, text));
}

}  // namespace

AE_SCENE_NATIVE(jlong, nativeGetRootNode)(JNIEnv*, jclass, jlong scene_handle) {
    ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeGetRootNode");
    // The root is found as the node named "root"; a scene without one answers 0.
    return scene ? ae::engine3d_handle(ae::ar_scene_get_node_by_name(scene, "root")) : ae::k_no_handle;
}

AE_SCENE_NATIVE(jstring, nativeGetName)(JNIEnv* env, jclass, jlong scene_handle) {
    ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeGetName");
    return scene ? ae::utf8_to_java_string(env, ae::ar_scene_get_name(scene)) : nullptr;
}

AE_SCENE_NATIVE(jlong, nativeGetNodeByName)(JNIEnv* env, jclass, jlong scene_handle, jstring name) {
    return node_by_name(env, scene_handle, name, "nativeGetNodeByName");
}

AE_SCENE_NATIVE(jlong, nativeGetActiveCamera)(JNIEnv*, jclass, jlong scene_handle) {
    // g_is_destoryed is tested before the handle, so during teardown this answers -1 without
    // logging.
    if (ae::BridgeHelperAndroid::g_is_destoryed) return ae::k_no_handle;
    ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeGetActiveCamera");
    return scene ? ae::engine3d_handle(ae::ar_scene_get_active_camera(scene)) : ae::k_no_handle;
}

// Takes a node handle despite living on LMVScene; a refused handle and an empty name both come
// back as a null string.
AE_SCENE_NATIVE(jstring, nativeGetNodeName)(JNIEnv* env, jclass, jlong node_handle) {
    ae::ARNode* node = ae::engine3d_node(node_handle, "nativeGetNodeName");
    // Reads the name through ar_node_get_name, not the "name" string property that
    // LMVNode.nativeGetName uses.
    const std::string name = node ? ae::ar_node_get_name(node) : std::string();
    return name.empty() ? nullptr : ae::utf8_to_java_string(env, name);
}

AE_SCENE_NATIVE(void, nativeRelocate)(JNIEnv*, jclass, jlong scene_handle) {
    if (ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeRelocate")) ae::ar_scene_relocate(scene);
}

AE_SCENE_NATIVE(void, nativeSetVisible)(JNIEnv*, jclass, jlong scene_handle, jboolean visible) {
    // While g_is_destoryed is set the call is dropped silently, before any handle check.
    if (ae::BridgeHelperAndroid::g_is_destoryed) return;
    if (ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeSetVisible")) {
        // Any nonzero jboolean counts as visible.
        ae::ar_scene_set_visible(scene, visible != JNI_FALSE);
    }
}

AE_SCENE_NATIVE(void, nativeSetOffScreenGuideWork)(JNIEnv*, jclass, jlong scene_handle, jboolean on) {
    // Like visibility this takes any nonzero value as on, but it has no teardown check.
    if (ae::ARScene* scene = ae::engine3d_scene(scene_handle, "nativeSetOffScreenGuideWork")) {
        ae::ar_scene_set_offscreen_guide_work(scene, on != JNI_FALSE);
    }
}

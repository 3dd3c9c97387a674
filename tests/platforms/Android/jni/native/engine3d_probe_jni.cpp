// Test-only natives of the engine3d test: what the engine holds behind the natives under test
// (the mesh material's stored uniform, a face model's pending blend-shape weights), read on the
// render thread. Nothing here ships.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "bridge_helper_android.h"
#include "egl_backend/java_string.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"

#define ENGINE3D_PROBE_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_vantrel_ar_lumivo_tests_android_Engine3DProbe_##name

namespace {

ae::ARApplication* current_application() {
    ae::ARApplicationController* controller = ae::ARApplicationController::peek_instance();
    return controller ? controller->get_current_ar_application() : nullptr;
}

}  // namespace

// The first `floats` stored floats of the uniform on the node's first mesh material; null when the
// node, the material or the uniform is missing.
ENGINE3D_PROBE_NATIVE(jfloatArray, meshUniform)(JNIEnv* env, jclass, jlong handle, jstring name, jint floats) {
    auto* node = reinterpret_cast<ae::ARNode*>(static_cast<intptr_t>(handle));
    if (!ae::is_live_wrapper(node, ae::WrapperKind::Node) || !node->get_entity()) return nullptr;
    auto* mesh = static_cast<ae::MeshRenderComponent*>(node->get_entity()->find_component(ae::COMPONENT_MESH_RENDER));
    if (!mesh || !mesh->material) return nullptr;
    const float* values = mesh->material->get_uniform(ae::java_string_to_utf8(env, name));
    return values ? ae::BridgeHelperAndroid::float_array_to_jfloat_array(env, values, floats) : nullptr;
}

// A glTF model under the current scene's root, entered with the face data handler as the blend-shape
// node `name`.
ENGINE3D_PROBE_NATIVE(jboolean, addBlendShapeModel)(JNIEnv* env, jclass, jstring name) {
    ae::ARApplication* application = current_application();
    ae::ARScene* scene = application ? application->get_current_scene() : nullptr;
    ae::ARFaceDataHandler* handler = application ? application->get_face_data_handler() : nullptr;
    if (!scene || !handler || !scene->get_root_entity()) return JNI_FALSE;
    const std::string text = ae::java_string_to_utf8(env, name);
    auto* entity = new ae::Entity(text + "_RootNode");
    entity->add_component(ae::COMPONENT_GLTF_RENDER);
    scene->get_root_entity()->ensure_binding()->add_child(entity);
    handler->register_blend_shape_node(text);
    return JNI_TRUE;
}

// "name=weight;" of the pending morph weights of the named entity's glTF model, by name.
ENGINE3D_PROBE_NATIVE(jstring, pendingMorphWeights)(JNIEnv* env, jclass, jstring entity_name) {
    ae::ARApplication* application = current_application();
    ae::ARScene* scene = application ? application->get_current_scene() : nullptr;
    ae::Entity* entity = scene ? scene->find_scene_entity(ae::java_string_to_utf8(env, entity_name)) : nullptr;
    auto* model = entity ? static_cast<ae::GltfRenderComponent*>(entity->find_component(ae::COMPONENT_GLTF_RENDER))
                         : nullptr;
    if (!model) return nullptr;
    const std::map<std::string, float> sorted(model->get_pending_morph_weights().begin(),
                                              model->get_pending_morph_weights().end());
    std::string text;
    for (const auto& [key, weight] : sorted) text += key + "=" + std::to_string(weight) + ";";
    return ae::utf8_to_java_string(env, text);
}

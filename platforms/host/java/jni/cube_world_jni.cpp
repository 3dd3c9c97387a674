// Builds the cube case's world for the host's demo and checks: a grey cube standing on a ground
// square, a slanted directional light that casts the cube's shadow, an ambient light and a camera
// above. It makes the same calls the scene loader's node builders make for such a scene, on the
// render thread once the case has loaded. It stands in until the case carries its own scene
// description with cube and ground as models, which the scene loader then builds; this goes then.
#include <jni.h>

#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/application/ar_engine.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/resource/builtin_primitives.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"
#include "host_world_nodes.h"

namespace {

using ae::host_world::add_camera;
using ae::host_world::make_node;

const float k_grey[4] = {0.7f, 0.7f, 0.7f, 1.0f};

std::shared_ptr<ae::NyxaMaterial> grey_material(const char* name) {
    auto material = std::make_shared<ae::NyxaMaterial>(name);
    material->program = ae::HashedName("mesh");
    material->defines[ae::HashedName("NYXA_MESH_TYPE")] = ae::HashedName("NYXA_MESH_RIGID");
    material->defines[ae::HashedName("NYXA_MESH_LIGHTING")] = ae::HashedName("NYXA_LIGHTING_PBR");
    material->defines[ae::HashedName("NYXA_SHADOW_MAPPING")] = ae::HashedName("NYXA_ENABLED");
    ae::MaterialParams& params = material->get_params();
    for (int i = 0; i < 4; ++i) params.base_color[i] = k_grey[i];
    params.metallic = 0.0f;
    params.roughness = 0.9f;
    return material;
}

// The primitive builder: a built-in shape with a material of its own.
bool add_shape(ae::WorldScene& world, const char* name, int kind, const glm::vec3& position, const glm::vec3& scale,
               bool casts) {
    ae::Entity* entity = make_node(world, name, position, scale);
    auto* mesh = entity ? static_cast<ae::MeshRenderComponent*>(entity->add_component(ae::COMPONENT_MESH_RENDER))
                        : nullptr;
    if (!mesh) return false;
    entity->set_cast_shadow(casts);
    mesh->set_mesh(ae::ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(kind), true);
    mesh->material = grey_material(name);
    return true;
}

// The light builder: a directional light's world matrix is its view, looking from minus its
// direction at the origin.
bool add_light(ae::WorldScene& world, const char* name, ae::LightType type, const glm::vec3& direction,
               float intensity, bool casts) {
    ae::Entity* entity = make_node(world, name, glm::vec3(0.0f), glm::vec3(1.0f));
    auto* light = entity ? static_cast<ae::LightComponent*>(entity->add_component(ae::COMPONENT_LIGHT)) : nullptr;
    if (!light) return false;
    entity->ignore_parent = true;
    light->params.type = uint8_t(type);
    light->params.intensity = intensity;
    light->params.cast_shadow = casts;
    for (int i = 0; i < 3; ++i) light->params.direction[i] = direction[i];
    light->init_shadow();
    if (type == ae::LightType::Directional) {
        entity->set_world_matrix(glm::lookAt(-direction, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    return true;
}

}  // namespace

extern "C" {

// scene: cube edge, ground side; camera: eye x, y, z, fov, near, far; light: direction x, y, z.
// Gives false, with a log line, when there is no case scene with a world to fill.
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_CubeWorld_nativeBuild(JNIEnv* env, jclass, jfloatArray scene,
                                                                                  jfloatArray camera,
                                                                                  jfloatArray light,
                                                                                  jboolean cube_casts) {
    if (!scene || !camera || !light || env->GetArrayLength(scene) != 2 || env->GetArrayLength(camera) != 6 ||
        env->GetArrayLength(light) != 3) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cube world: expected 2 scene, 6 camera and 3 light values\n");
        return JNI_FALSE;
    }
    float s[2], c[6], l[3];
    env->GetFloatArrayRegion(scene, 0, 2, s);
    env->GetFloatArrayRegion(camera, 0, 6, c);
    env->GetFloatArrayRegion(light, 0, 3, l);
    ae::ARScene* current = ae::get_current_ar_scene();
    ae::WorldScene* world = current ? current->get_world_scene() : nullptr;
    if (!world) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cube world: the case has no current scene with a world\n");
        return JNI_FALSE;
    }
    const float edge = s[0];
    const float ground = s[1];
    const bool built =
        add_shape(*world, "ground", ae::PRIMITIVE_QUAD, glm::vec3(0.0f), glm::vec3(ground, 1.0f, ground), false) &&
        add_shape(*world, "cube", ae::PRIMITIVE_CUBE, glm::vec3(0.0f, edge / 2.0f, 0.0f), glm::vec3(edge),
                  cube_casts == JNI_TRUE) &&
        add_light(*world, "sun", ae::LightType::Directional, glm::normalize(glm::vec3(l[0], l[1], l[2])), 1.0f, true) &&
        add_light(*world, "ambient", ae::LightType::Ambient, glm::vec3(0.0f, 0.0f, 1.0f), 0.3f, false) &&
        add_camera(*world, glm::vec3(c[0], c[1], c[2]), c[3], c[4], c[5]);
    if (!built) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "cube world: a component could not be made\n");
    return built ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"

// Builds the physics_debug case's world for the host's demo and checks: in the current scene a
// physics world with gravity, a static ground slab and a dynamic box resting on it, both as
// entities with physics components, a camera, and the world's debug lines in the given mode. It
// makes the calls a case script makes for such a scene, on the render thread once the case has
// loaded, and stands in until the scene scripting API and the physics bindings let the case do it.
#include <jni.h>

#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/map_data.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_world.h"
#include "engine/physics/physics_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"
#include "host_world_nodes.h"

namespace {

using ae::host_world::add_camera;
using ae::host_world::make_node;

// A box body sized explicitly, as a script's create_physics_body makes it.
bool add_box(ae::WorldScene& world, const char* name, const glm::vec3& position, const glm::vec3& edges,
             const char* type, float mass) {
    ae::Entity* entity = make_node(world, name, position, glm::vec3(1.0f));
    auto* physics = entity ? static_cast<ae::PhysicsComponent*>(entity->add_component(ae::COMPONENT_PHYSICS)) : nullptr;
    if (!physics) return false;
    ae::MapData settings;
    settings.put_string("physics_type", type);
    settings.put_string("shape_type", "box");
    settings.put_float("mass", mass);
    settings.put_int("enable_auto_fit", 0);
    settings.put_vec3("box_length", ae::ARVec3(edges.x, edges.y, edges.z));
    physics->configure(settings, -1);
    return true;
}

}  // namespace

extern "C" {

// scene: box edge, ground side, ground thickness, gravity (down); camera: eye x, y, z, fov, near,
// far; mode: the world's debug-draw mode (a Bullet debug-mode bit set, 0 for none). The ground's
// top lies at y = 0 and the box stands on it. Gives false, with a log line, when there is no case
// scene with a world to fill.
JNIEXPORT jboolean JNICALL Java_com_vantrel_ar_lumivo_host_PhysicsDebugWorld_nativeBuild(JNIEnv* env, jclass,
                                                                                         jfloatArray scene,
                                                                                         jfloatArray camera, jint mode) {
    if (!scene || !camera || env->GetArrayLength(scene) != 4 || env->GetArrayLength(camera) != 6 || mode < 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "physics debug world: expected 4 scene and 6 camera values, mode >= 0\n");
        return JNI_FALSE;
    }
    float s[4], c[6];
    env->GetFloatArrayRegion(scene, 0, 4, s);
    env->GetFloatArrayRegion(camera, 0, 6, c);
    ae::ARScene* current = ae::get_current_ar_scene();
    ae::WorldScene* world = current ? current->get_world_scene() : nullptr;
    if (!world) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "physics debug world: the case has no current scene with a world\n");
        return JNI_FALSE;
    }
    const float edge = s[0], side = s[1], thickness = s[2];
    current->create_physics_world(ae::ARVec3(0.0f, -s[3], 0.0f));
    current->get_physics_world()->set_debug_draw_mode(static_cast<unsigned>(mode));
    const bool built =
        add_box(*world, "ground", glm::vec3(0.0f, -thickness / 2.0f, 0.0f), glm::vec3(side, thickness, side), "static",
                0.0f) &&
        add_box(*world, "box", glm::vec3(0.0f, edge / 2.0f, 0.0f), glm::vec3(edge), "dynamic", 1.0f) &&
        add_camera(*world, glm::vec3(c[0], c[1], c[2]), c[3], c[4], c[5]);
    if (!built) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "physics debug world: a component could not be made\n");
    return built ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"

// The engine side of the Java 3D classes: handles of null and -1, the camera cache over scene
// changes and camera deaths, "root", the camera's external-view gate, uniforms only on the first
// mesh material, and the blend-shape hand-off to the render thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/context/context_dispatcher.h"
#include "engine/input/gesture_controller.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/native_node_api.h"
#include "engine/warpper/native_scene_api.h"
#include "node_fixture.h"

namespace ae::test {
namespace {

// The shared application with script scenes made current on request; the controller, and with it
// the application and its scenes, goes first.
struct ApiWorld {
    // The destructor body runs before members are destroyed, so the controller, application and
    // scenes go before `install` and `host`.
    ~ApiWorld() { ARApplicationController::destroy_instance(); }

    // Besides registering and selecting the scene, this sets the scene's own name, which
    // ar_scene_get_name reports, and takes the root from ensure_root.
    ARScene* make_current_scene(const std::string& name) {
        ARApplication* app = ARApplication::shared_application();
        auto* made = new ARScene();
        app->append_scene(made);
        EXPECT_TRUE(app->add_scene(name, made));
        app->set_current_scene_by_name(name);
        made->set_scene_name(name);
        scene = made;
        root = ensure_root(*made);
        host.scene = made;
        return made;
    }
    // Each entity gets a transform; with no parent it goes under the scene root, so
    // make_current_scene must come first or `root` is null.
    Entity* add(const char* name, Entity* parent = nullptr) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        (parent ? parent : root)->ensure_binding()->add_child(entity);
        return entity;
    }
    // An enabled perspective camera looking from (0, 0, 5) at the origin.
    CameraComponent* add_camera(const char* name) {
        Entity* entity = add(name);
        auto* camera = static_cast<CameraComponent*>(entity->add_component(COMPONENT_CAMERA));
        camera->set_perspective(60.0f, 1.0f, 1000.0f);
        camera->enabled = true;
        // The world matrix is the inverse of the look-at view, which places the camera at (0, 0,
        // 5) facing the origin.
        entity->set_world_matrix(glm::inverse(glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0))));
        return camera;
    }

    NodeTestHost host;
    HostInstall install{&host};
    ARScene* scene = nullptr;
    Entity* root = nullptr;
};

// A named check run against a fresh world; as a plain function pointer, its lambda cannot capture.
struct ApiCase {
    const char* what;
    void (*check)(ApiWorld& w);
};

const ApiCase k_api_cases[] = {
    {"without an application there is no scene and the move plane goes nowhere",
     [](ApiWorld&) {
         // With no application, both calls answer with the no-object handle rather than a scene or
         // a camera.
         EXPECT_EQ(ar_application_get_current_scene(), no_object<ARScene>());
         EXPECT_EQ(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
         // A scene outside the application, used only to read its gesture controller's plane
         // before and after the call.
         ARScene lone;
         GestureController* gestures = lone.get_input_controller()->get_gesture_controller();
         ASSERT_NE(gestures, nullptr);
         const ARVec4 before = gestures->get_property_vec4("interaction_plane_move/move_plane");
         ar_application_set_move_plane(ARVec4(0, 1, 0, 2));
         const ARVec4 after = gestures->get_property_vec4("interaction_plane_move/move_plane");
         EXPECT_EQ(after.y, before.y);
         EXPECT_EQ(after.w, before.w);
         // Asking made no controller either.
         EXPECT_EQ(ARApplicationController::peek_instance(), nullptr);
     }},
    {"the current scene's gesture controller takes the move plane",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         EXPECT_EQ(ar_application_get_current_scene(), w.scene);
         ar_application_set_move_plane(ARVec4(0, 1, 0, 2));
         const ARVec4 plane = w.scene->get_input_controller()->get_gesture_controller()->get_property_vec4(
             "interaction_plane_move/move_plane");
         EXPECT_EQ(plane.y, 1.0f);
         EXPECT_EQ(plane.w, 2.0f);
     }},
    {"a current scene without a camera gives -1 and empties the cache",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         CameraComponent* camera = w.add_camera("eye");
         ASSERT_NE(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
         // Disabling the only camera makes the check give no-object and also clears the cached
         // camera.
         camera->enabled = false;
         EXPECT_EQ(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
         EXPECT_EQ(ar_application_cached_scene_camera(), nullptr);
     }},
    {"after release a scene with a camera gives that camera",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         w.add_camera("eye");
         ARCamera* active = w.scene->get_active_camera();
         ASSERT_NE(active, nullptr);
         EXPECT_EQ(ar_application_check_scene_camera_valid(), active);
         // Releasing empties the cache; the next check finds the active camera again and caches
         // it.
         ar_application_release_scene_camera();
         EXPECT_EQ(ar_application_cached_scene_camera(), nullptr);
         EXPECT_EQ(ar_application_check_scene_camera_valid(), active);
         EXPECT_EQ(ar_application_cached_scene_camera(), active);
     }},
    {"without a current scene the cached camera of an earlier scene is not handed out",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         w.add_camera("eye");
         ASSERT_NE(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
         // Removing the scene leaves no current scene while the cache may still hold its camera,
         // which must not be returned.
         ARApplication::shared_application()->remove_scene_by_name("main");
         EXPECT_EQ(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
     }},
    {"a camera that dies leaves the cache",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         w.add_camera("eye");
         ASSERT_NE(ar_application_check_scene_camera_valid(), no_object<ARCamera>());
         ASSERT_NE(ar_application_cached_scene_camera(), nullptr);
         // Destroying the controller takes the scene and its camera with it, and the cache must
         // not keep the dead camera.
         ARApplicationController::destroy_instance();
         EXPECT_EQ(ar_application_cached_scene_camera(), nullptr);
     }},
    {"root is the root node even beside a node named root; an unknown name is null",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         // A node named "root" under "group", so the lookup of "root" is shown to give the scene's
         // root rather than a name match.
         Entity* impostor = w.add("root", w.add("group"));
         ARNode* root = ar_scene_get_node_by_name(w.scene, "root");
         ASSERT_NE(root, nullptr);
         EXPECT_EQ(root->get_entity(), w.root);
         EXPECT_NE(root->get_entity(), impostor);
         EXPECT_EQ(ar_scene_get_node_by_name(w.scene, "nobody"), nullptr);
         EXPECT_EQ(ar_scene_get_name(w.scene), "main");
     }},
    {"null and -1 nodes have no name and take none",
     [](ApiWorld&) {
         // A null or no-object handle takes no writes, and every read gives an empty or zero
         // value; the view matrix comes back all zero, not identity.
         EXPECT_EQ(ar_node_get_name(nullptr), "");
         EXPECT_EQ(ar_node_get_name(no_object<ARNode>()), "");
         ar_node_set_string_property(no_object<ARNode>(), "name", "renamed");
         ar_node_set_vec3_property(no_object<ARNode>(), "position", 1, 2, 3);
         EXPECT_EQ(ar_node_get_vec3_property(no_object<ARNode>(), "position").x, 0.0f);
         EXPECT_EQ(ar_node_get_parent_node(no_object<ARNode>()), nullptr);
         EXPECT_EQ(ar_scene_get_node_by_name(no_object<ARScene>(), "root"), nullptr);
         EXPECT_EQ(ar_camera_get_view_matrix(no_object<ARCamera>()), glm::mat4(0.0f));
     }},
    {"the camera takes a view from outside only while its gate is open",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         w.add_camera("eye");
         ARCamera* camera = w.scene->get_active_camera();
         ASSERT_NE(camera, nullptr);
         // While the gate is closed, setting a view leaves the matrix as it was.
         camera->set_property_bool("external_transform_setting_enabled", false);
         const glm::mat4 before = ar_camera_get_view_matrix(camera);
         const glm::mat4 view = glm::lookAt(glm::vec3(3, 2, 4), glm::vec3(0), glm::vec3(0, 1, 0));
         ar_camera_set_view_matrix(camera, view);
         EXPECT_EQ(ar_camera_get_view_matrix(camera), before);
         camera->set_property_bool("external_transform_setting_enabled", true);
         ar_camera_set_view_matrix(camera, view);
         const glm::mat4 after = ar_camera_get_view_matrix(camera);
         // Element by element, within 1e-4 rather than exactly.
         for (int c = 0; c < 4; ++c) {
             for (int r = 0; r < 4; ++r) EXPECT_NEAR(after[c][r], view[c][r], 1e-4f) << c << "," << r;
         }
     }},
    {"the rotate axis lives in the entity's interaction record",
     [](ApiWorld& w) {
         w.make_current_scene("main");
         ARNode* node = w.scene->node_for_entity(w.add("spinner"));
         // The axis is kept in the interaction record, which is why the case loop clears
         // EntityInteractionInfo after each case.
         ar_node_set_rotate_world_axis(node, 0, 1, 0);
         EXPECT_EQ(ar_node_get_rotate_world_axis(node).y, 1.0f);
         ar_node_set_rotate_world_axis(no_object<ARNode>(), 1, 0, 0);
         EXPECT_EQ(ar_node_get_rotate_world_axis(no_object<ARNode>()).x, 0.0f);
     }},
};

TEST(NativeSceneApiTest, EdgeCasesOfTheHandleFunctions) {
    // Each case gets its own world, destroyed in the inner block before the camera cache is
    // released and the interaction record cleared, so no case sees state left by the one before.
    for (const ApiCase& c : k_api_cases) {
        SCOPED_TRACE(c.what);
        {
            ApiWorld world;
            c.check(world);
        }
        ar_application_release_scene_camera();
        EntityInteractionInfo::get_instance()->clear();
    }
}

TEST(NativeSceneApiTest, BlendShapesBeforeAnyHandlerMakeItAndChangeNoModel) {
    ApiWorld w;
    w.make_current_scene("main");
    auto* model = static_cast<GltfRenderComponent*>(w.add("face")->add_component(COMPONENT_GLTF_RENDER));
    ARApplication* app = ARApplication::shared_application();
    int made = 0;
    // The original factory is copied into the wrapper before it is replaced, so the wrapper still
    // builds the real handler while counting calls.
    auto factory = app->face_callbacks().factory;
    ASSERT_TRUE(factory);
    app->face_callbacks().factory = [&made, factory] {
        ++made;
        return factory();
    };
    // Blend shapes set with no handler yet create exactly one handler once the dispatcher has run
    // the queued work, and leave the model's pending morph weights empty.
    ar_application_set_blend_shape_data({{"smile", 0.5f}});
    ContextDispatcher::flush_instance();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(model->get_pending_morph_weights().empty());
}

// Uniforms need the shader database that knows their names.
class NativeNodeUniformTest : public EngineTest {
protected:
    // The world, with its scenes and materials, is destroyed inside on_gl before the engine
    // fixture tears down.
    void TearDown() override {
        on_gl([&] { world.reset(); });
        EngineTest::TearDown();
    }
    // Held by pointer so that TearDown decides where it is destroyed.
    std::unique_ptr<ApiWorld> world = std::make_unique<ApiWorld>();
};

TEST_F(NativeNodeUniformTest, OnlyTheFirstMeshMaterialTakesTheUniform) {
    world->make_current_scene("main");
    Entity* meshed = world->add("meshed");
    auto* first = static_cast<MeshRenderComponent*>(meshed->add_component(COMPONENT_MESH_RENDER));
    first->material = std::make_shared<NyxaMaterial>();
    Entity* gltf_only = world->add("gltf_only");
    gltf_only->add_component(COMPONENT_GLTF_RENDER);
    ARNode* mesh_node = world->scene->node_for_entity(meshed);
    ARNode* gltf_node = world->scene->node_for_entity(gltf_only);

    // A vec4 uniform lands in the first mesh material as four floats.
    ar_node_update_uniform(mesh_node, "u_time", ARVec4(2, 2, 2, 2));
    const float* stored = first->material->get_uniform("u_time");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::vector<float>(stored, stored + 4), std::vector<float>(4, 2.0f));

    const glm::mat4 projection = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    // One 4x4 matrix in glm's column-major order; elements 12 and 14 are the x and z of the
    // translation (1, 2, 3).
    ar_node_update_uniform_array(mesh_node, "u_projmtx", 1, &projection[0][0]);
    const float* matrix = first->material->get_uniform("u_projmtx");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix[12], 1.0f);
    EXPECT_EQ(matrix[14], 3.0f);

    // Neither the glTF-only node nor no node touches anything, nor reads memory through its handle.
    ar_node_update_uniform(gltf_node, "u_time", ARVec4(5, 5, 5, 5));
    ar_node_update_uniform(no_object<ARNode>(), "u_time", ARVec4(5, 5, 5, 5));
    ar_node_update_uniform_array(nullptr, "u_projmtx", 1, &projection[0][0]);
    // Both 5-valued writes missed the mesh material, whose first element is still 2.
    EXPECT_EQ(first->material->get_uniform("u_time")[0], 2.0f);
}

}  // namespace
}  // namespace ae::test

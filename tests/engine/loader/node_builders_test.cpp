/*
 * Loads small scenes through SceneLoadTest and checks what the node builders attach: the builtin
 * primitive mesh a plane or a frame picture draws with, the page texture of a webview, and how a
 * particle or frame picture path that leaves the case folder is logged and left out while the node
 * itself is still built.
 */
#include "engine/loader/node_builders.h"

#include <gtest/gtest.h>

#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/resource/builtin_primitives.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/particle_component.h"

namespace ae {
namespace {

using test::SceneLoadTest;

MeshRenderComponent* mesh_of(Scene& scene, const char* name) {
    Entity* entity = scene.find_entity_by_name(name);
    EXPECT_NE(entity, nullptr) << name;
    // A missing entity counts as a failure; a missing mesh component does not, so a test can
    // expect null.
    return entity ? static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER)) : nullptr;
}

TEST_F(SceneLoadTest, PlanesTakeTheCanvasOnlyAsHudElements) {
    auto scene = load_text(R"({"nodeList":[
        {"type":"plane","name":"badge","hudElement":{"marginLeft":0.1},"material":{"common":{"textureList":[{"textureName":"b.png"}]}}},
        {"type":"plane","name":"poster","material":{"common":{"textureList":[{"textureName":"p.png"}]}}},
        {"type":"plane","name":"bare"},
        {"type":"framePicture","name":"film","hudElement":{},"framePictureSuppl":{"picturePath":"frames","pictureName":"f","pictureFmtExtend":"png","endNumber":3}}]})");
    ASSERT_NE(scene, nullptr);
    BuiltinPrimitives* primitives = ResourceManager::get_instance()->get_builtin_primitives();
    MeshRenderComponent* badge = mesh_of(*scene, "badge");
    ASSERT_NE(badge, nullptr);
    // The HUD plane and the HUD frame picture both draw with builtin mesh 5, and the plane without
    // a hudElement draws with mesh 2.
    EXPECT_EQ(badge->get_mesh(), primitives->get_mesh(5));
    MeshRenderComponent* poster = mesh_of(*scene, "poster");
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ(poster->get_mesh(), primitives->get_mesh(2));
    EXPECT_EQ(mesh_of(*scene, "bare"), nullptr) << "a plane whose material has no textures has no mesh";
    MeshRenderComponent* film = mesh_of(*scene, "film");
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->get_mesh(), primitives->get_mesh(5));
    // A frame picture gets its frame picture component beside the mesh.
    EXPECT_NE(scene->find_entity_by_name("film")->find_component(COMPONENT_FRAME_PICTURE), nullptr);
}

TEST_F(SceneLoadTest, WebviewBindsItsPageTexture) {
    auto scene = load_text(R"({"nodeList":[{"type":"webview","name":"page"}]})");
    ASSERT_NE(scene, nullptr);
    MeshRenderComponent* page = mesh_of(*scene, "page");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->material, nullptr);
    // A webview with no material of its own still gets a material with s_texColor.
    EXPECT_TRUE(page->material->has_texture("s_texColor"));
}

TEST_F(SceneLoadTest, CasePathsOutsideTheFolderAreLeftOut) {
    test::LogCapture log;
    auto scene = load_text(R"({"nodeList":[{"type":"particle","name":"sparks","particleSystemSuppl":{"particlePath":"../x/p.json"}},
        {"type":"framePicture","name":"film","framePictureSuppl":{"picturePath":"/etc","pictureName":"f","pictureFmtExtend":"png"}}]})");
    ASSERT_NE(scene, nullptr);
    Entity* sparks = scene->find_entity_by_name("sparks");
    ASSERT_NE(sparks, nullptr) << "the node is built without the refused path";
    EXPECT_EQ(sparks->find_component(COMPONENT_PARTICLE), nullptr);
    // A refused path is logged as written, and a frame picture's as its folder and picture name
    // joined with a slash.
    EXPECT_TRUE(log.contains("particle path ../x/p.json leaves the case folder"));
    EXPECT_NE(scene->find_entity_by_name("film"), nullptr);
    EXPECT_TRUE(log.contains("picture path /etc/f leaves the case folder"));
}

}  // namespace
}  // namespace ae

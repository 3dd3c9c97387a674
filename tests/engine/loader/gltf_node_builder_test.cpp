// "gltf" nodes of a scene file build their model under the node's entity, with the node's material
// as the template and its shadow settings on the model's roots.
#include <gtest/gtest.h>

#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/gltf_render_component.h"
#include "gltf_fixture.h"

namespace ae::test {
namespace {

// One node names a model that is written to disk; the other names a file that does not exist.
TEST_F(SceneLoadTest, GltfNodesBuildTheirModelUnderTheNode) {
    GltfWriter file;
    triangle_mesh(file);
    file.nodes = {R"({"name":"Body","mesh":0})"};
    // The model is written under res/model/ of the case folder, where the scene's meshFileName
    // points.
    file.write(folder, "res/model/", "robot");
    auto scene = load_text(R"({"nodeList":[
        {"type":"gltf","name":"hero","meshFileName":"res/model/robot.gltf","shadow":{"allDropShadow":1}},
        {"type":"gltf","name":"ghost","meshFileName":"res/model/missing.gltf"}]})");
    ASSERT_NE(scene, nullptr);
    // Entities are named after the scene node and the glTF node: the model root is "hero_robot"
    // (from the file stem), its child "hero_Body", and the scene node "hero" is above both.
    Entity* body = scene->find_entity_by_name("hero_Body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->get_parent(), nullptr);
    EXPECT_EQ(body->get_parent()->get_name(), "hero_robot");
    EXPECT_EQ(body->get_parent()->get_parent(), scene->find_entity_by_name("hero"));
    // With allDropShadow 1, the model's root casts shadows but does not receive them.
    EXPECT_TRUE(body->get_cast_shadow());
    EXPECT_FALSE(body->get_receive_shadow());
    auto* model = static_cast<GltfRenderComponent*>(body->find_component(COMPONENT_GLTF_RENDER));
    ASSERT_NE(model, nullptr);
    // The primitive's program comes from the scene node's default material, which acts as the
    // template.
    EXPECT_EQ(model->meshes.at(0).primitives.at(0)->material->program, HashedName("mesh"))
        << "the node's default material is the template";
    // A model file that cannot be read still gives an entity, named from the scene node and file
    // stem, that has no children.
    Entity* ghost = scene->find_entity_by_name("ghost_missing");
    ASSERT_NE(ghost, nullptr) << "an unreadable model still gives its bare entity";
    EXPECT_TRUE(ghost->get_children().empty());
}

}  // namespace
}  // namespace ae::test

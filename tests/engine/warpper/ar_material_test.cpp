/*
 * Tests the ARMaterial handle, which spreads property, texture and shader writes over a list of
 * NyxaMaterial objects, and the ARNode calls that build such handles from an entity's mesh, glTF
 * sub-meshes and material names. Property keys take the form "effect/field" and act only on
 * materials whose effect slots hold that effect, while reads take the last such material. The node
 * tests run on the shared NodeTest fixture. Several of them check that a handle kept past a
 * material replacement or an entity's destruction stays callable with an empty material list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_material.h"
#include "node_fixture.h"
#include "support/sub_mesh_model.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Builds a fresh material and places the effect in the given slot of its effect set, so each test
// controls which materials carry which effect.
std::shared_ptr<NyxaMaterial> with_effect(std::unique_ptr<BaseEffect> effect, int slot) {
    auto material = std::make_shared<NyxaMaterial>();
    material->effects.set_effect(std::move(effect), slot);
    return material;
}

TEST(ARMaterialTest, EffectKeysActOnMaterialsThatHaveTheEffect) {
    // The rim material carries the rim light effect, and plain has its bloom slot set to null. The
    // later bloom reads therefore depend on the rim material alone.
    auto rim = with_effect(std::make_unique<RimLightEffect>(), int(EffectSlot::RimLight));
    auto plain = std::make_shared<NyxaMaterial>();
    plain->effects.set_effect(nullptr, int(EffectSlot::Bloom));
    ARMaterial handle({rim, plain});
    // Colour channels go in as 0..255 and are stored as 0..1. So 255 gives 1.0, 128 gives 128/255
    // (about 0.502) and 0 gives 0, and the read below scales back to 128.
    handle.set_property_vec3("rimLight/color", ARVec3(255, 128, 0));
    const auto& color = static_cast<RimLightEffect*>(rim->effects.get_effect(int(EffectSlot::RimLight)))->color;
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_NEAR(color[1], 0.502f, 1e-3f);
    EXPECT_FLOAT_EQ(color[2], 0.0f);
    const ARVec3 back = handle.get_property_vec3("rimLight/color");
    EXPECT_NEAR(back.y, 128.0f, 1e-3f);
    EXPECT_EQ(plain->effects.get_effect(int(EffectSlot::RimLight)), nullptr) << "no effect is added";
    EXPECT_TRUE(handle.get_property_bool("bloom/enabled")) << "the first material has the default bloom";
    ARMaterial bare({plain});
    EXPECT_FALSE(bare.get_property_bool("bloom/enabled")) << "no material with the effect reads false";
}

TEST(ARMaterialTest, ReadsComeFromTheLastMaterialWithTheEffect) {
    // Both materials carry a fade effect with different alphas; the handle's read returns the
    // later one's 0.75, not the first value or a mix.
    auto first = with_effect(std::make_unique<FadeEffect>(), int(EffectSlot::Fade));
    auto second = with_effect(std::make_unique<FadeEffect>(), int(EffectSlot::Fade));
    static_cast<FadeEffect*>(first->effects.get_effect(int(EffectSlot::Fade)))->alpha = 0.25f;
    static_cast<FadeEffect*>(second->effects.get_effect(int(EffectSlot::Fade)))->alpha = 0.75f;
    ARMaterial handle({first, second});
    EXPECT_FLOAT_EQ(handle.get_property_float("fade/opacity"), 0.75f);

    auto flow = with_effect(std::make_unique<FlowEffect>(), int(EffectSlot::Flow));
    ARMaterial flowing({flow});
    // Speeds of 0 and -2 are both dropped, so the flow effect keeps its starting speed of 1.0; a
    // positive 3.0 is accepted.
    for (float speed : {0.0f, -2.0f}) flowing.set_property_float("flow/speed", speed);
    EXPECT_FLOAT_EQ(flowing.get_property_float("flow/speed"), 1.0f) << "a speed of 0 or below is ignored";
    flowing.set_property_float("flow/speed", 3.0f);
    EXPECT_FLOAT_EQ(flowing.get_property_float("flow/speed"), 3.0f);
    // A known blend name followed by an unknown one leaves the key reading as an empty string.
    flowing.set_property_string("blend/type", "additive");
    flowing.set_property_string("blend/type", "no such blend");
    EXPECT_EQ(flowing.get_property_string("blend/type"), "");
}

TEST(ARMaterialTest, SetTextureAddsASlotReplaceTextureDoesNot) {
    auto a = std::make_shared<NyxaMaterial>();
    auto b = std::make_shared<NyxaMaterial>();
    ARMaterial handle({a, b});
    // replace_texture only swaps a sampler that a material already has. Neither material has
    // s_gloss yet, so nothing changes until set_texture adds the slot to every material in the
    // list.
    handle.replace_texture("gloss.png", "s_gloss", false);
    EXPECT_FALSE(a->has_texture("s_gloss"));
    EXPECT_FALSE(b->has_texture("s_gloss"));
    handle.set_texture("gloss.png", "s_gloss", 0, false);
    EXPECT_TRUE(a->has_texture("s_gloss"));
    EXPECT_TRUE(b->has_texture("s_gloss"));
    // set_shader stores the program as the hashed shader name.
    handle.set_shader("pbr");
    EXPECT_EQ(a->program, HashedName("pbr"));
    // The capture must exist before the call so that the refusal of a negative texture id is
    // recorded.
    LogCapture log;
    handle.set_texture_id(-3, "map");
    EXPECT_TRUE(log.contains("refused the texture id -3"));

    // A handle over no materials accepts every call without effect, and bool reads on it come back
    // false.
    ARMaterial empty({});
    empty.set_texture("gloss.png", "s_gloss", 0, false);
    empty.set_property_bool("fade/enabled", true);
    EXPECT_FALSE(empty.get_property_bool("fade/enabled"));
}

class NodeMaterialTest : public NodeTest {};

// get_material caches handles per node, so the empty name and the entity's own name return the
// same pointer. The handle lists only materials still alive: replacing the mesh material with a
// default empties it, and later writes through it reach no material.
TEST_F(NodeMaterialTest, AKeptHandleOutlivesTheMaterialsItWasMadeOver) {
    Entity* model = add("model");
    auto* mesh = static_cast<MeshRenderComponent*>(model->add_component(COMPONENT_MESH_RENDER));
    mesh->material = with_effect(std::make_unique<FadeEffect>(), int(EffectSlot::Fade));
    ARNode* n = node(model);
    ARMaterial* handle = n->get_material("");
    ASSERT_EQ(handle->live_materials().size(), 1u);
    EXPECT_EQ(n->get_material("model"), handle) << "the empty name and the entity's name share a handle";
    n->set_all_component_default_material(false);
    EXPECT_TRUE(handle->live_materials().empty()) << "the replaced material is gone";
    handle->set_property_float("fade/opacity", 0.5f);
    handle->set_property_bool("bloom/enabled", false);
    EXPECT_FALSE(handle->get_property_bool("fade/enabled"));
    handle->set_texture("gloss.png", "s_gloss", 0, false);
    EXPECT_FALSE(mesh->material->has_texture("s_gloss")) << "the new default is not the handle's";

    // An unknown material name still yields a handle, empty from the start. It stays callable
    // after its entity is destroyed, while the node then hands out no handle at all.
    ARMaterial* fresh = n->get_material("no such material");
    EXPECT_TRUE(fresh->live_materials().empty());
    scene.destroy_entity(model);
    fresh->set_property_float("fade/opacity", 0.5f);
    EXPECT_EQ(n->get_material(""), nullptr) << "no handle for a gone entity";
}

// The sub-mesh model has "wheel" as mesh 0 and holds three materials, two of them named paint.
// Visibility and material lookups go by sub-mesh name, and an unknown name reads invisible without
// logging.
TEST_F(NodeMaterialTest, SubMeshesOfAModelAreFoundByName) {
    Entity* car = add("car");
    GltfRenderComponent* gltf = give_sub_mesh_model(car);
    ARNode* n = node(car);
    LogCapture log;
    n->set_sub_mesh_visible(false, "wheel");
    EXPECT_FALSE(n->get_sub_mesh_visible("wheel"));
    EXPECT_TRUE(n->get_sub_mesh_visible("door"));
    EXPECT_FALSE(n->get_sub_mesh_visible("roof")) << "no such sub mesh reads false";
    EXPECT_TRUE(log.lines().empty()) << "without a log line";

    // get_sub_mesh_material builds a new handle on every call, holding just the named material of
    // that sub-mesh.
    ARMaterial* first = n->get_sub_mesh_material("paint", "wheel");
    ARMaterial* second = n->get_sub_mesh_material("paint", "wheel");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "a new handle at every call";
    ASSERT_EQ(second->live_materials().size(), 1u);
    EXPECT_EQ(second->live_materials()[0], gltf->meshes[0].primitives[0]->material);
    EXPECT_EQ(n->get_material("paint")->live_materials().size(), 2u) << "every paint of the model";
    EXPECT_EQ(n->get_material("")->live_materials().size(), 3u);
    // offsetRepeat writes its four numbers into tex_flip of every material of the model, checked
    // here on mesh 1 rather than the wheel.
    n->set_material_vector_property("offsetRepeat", "0,0,3,3");
    EXPECT_EQ(gltf->meshes[1].primitives[0]->material->tex_flip, (std::array<float, 4>{0, 0, 3, 3}));

    // A binding component kind leaves kept handles untouched. The glTF kind replaces the sub-mesh
    // materials and empties both handles, which must stay callable afterwards.
    n->set_component_default_material(COMPONENT_BINDING, false);
    EXPECT_EQ(first->live_materials().size(), 1u) << "kind 3 changes nothing";
    n->set_component_default_material(COMPONENT_GLTF_RENDER, false);
    EXPECT_TRUE(first->live_materials().empty()) << "the replaced materials are gone from every kept handle";
    first->set_property_float("fade/opacity", 0.5f);
    second->set_texture("gloss.png", "s_gloss", 0, false);
}

// Without a glTF model the sub-mesh calls fall back to the node: visibility applies to or reads
// from the whole entity, and each call logs the missing name after the colon. The material lookup
// returns null.
TEST_F(NodeMaterialTest, SubMeshesOfANodeWithoutAModelFallBackToTheNode) {
    Entity* model = add("model");
    ARNode* n = node(model);
    LogCapture log;
    n->set_sub_mesh_visible(false, "");
    EXPECT_FALSE(model->is_visible()) << "an empty name hides the whole node";
    EXPECT_TRUE(log.contains("could not find a sub mesh :"));
    log.clear();
    EXPECT_FALSE(n->get_sub_mesh_visible("wheel")) << "the node's own visibility";
    EXPECT_TRUE(log.contains("could not find a sub mesh :wheel"));
    EXPECT_EQ(n->get_sub_mesh_material("paint", "wheel"), nullptr);
    EXPECT_TRUE(log.contains("could not find a sub mesh's material :wheel"));
}

}  // namespace
}  // namespace ae::test

// The glTF render component and its bounds models, filled by hand as the loader fills them: morph
// weights by name, the uniforms of shader morphing, feedback batches, poses and boxes, skins and
// the queued draws.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/render/nyxa_feedback_primitive.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/gltf_render_component.h"
#include "world_render_fixture.h"

namespace ae::test {
namespace {

// Box from -1 to 1 on each axis, centred at the origin.
const AABB k_unit_box(glm::vec3(-1.0f), glm::vec3(1.0f));

// A one-node list, so bounds tagged with node 0 take `world`.
std::vector<GltfNode> one_node(const glm::mat4& world) {
    std::vector<GltfNode> nodes(1);
    nodes[0].world = world;
    return nodes;
}

TEST(GltfModelTest, MovedBoxesStillEncloseTheirGeometry) {
    struct Case {
        const char* name;
        glm::mat4 world;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {"moved", glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)), {4, -1, -1}, {6, 1, 1}},
        // Only two corners moved would give min (1, -1, -1), max (-1, 1, 1): no box at all.
        {"turned about z", glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)), {-1, -1, -1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        // The second argument is the index of the node whose world matrix moves the box.
        model.add_bounds(k_unit_box, 0);
        model.update(one_node(c.world));
        for (int axis = 0; axis < 3; ++axis) {
            // The bounds are compared axis by axis, within 1e-5 to allow for rounding in the
            // rotation.
            EXPECT_NEAR(model.get_bounds().get_min()[axis], c.min[axis], 1e-5f);
            EXPECT_NEAR(model.get_bounds().get_max()[axis], c.max[axis], 1e-5f);
        }
    }
}

TEST(GltfModelTest, NodeBoundsAndSkinnedBounds) {
    Model plain;
    // The box is tagged with node 3, so only node 3 reports valid bounds.
    plain.add_bounds(k_unit_box, 3);
    EXPECT_FALSE(plain.get_node_bounds(1).is_valid());
    EXPECT_TRUE(plain.get_node_bounds(3).is_valid());
    // A box whose node is not in the list is left out rather than read past the nodes.
    plain.update(one_node(glm::mat4(1.0f)));
    EXPECT_FALSE(plain.get_bounds().is_valid());

    SkinnedModel skinned;
    // Three joints, all on node 0, three empty boxes and one unit box.
    for (int j = 0; j < 3; ++j) skinned.add_joint(0, glm::mat4(1.0f));
    for (int j = 0; j < 3; ++j) skinned.add_bounds(AABB(), 0);
    skinned.add_bounds(k_unit_box, 0);
    skinned.update(one_node(glm::mat4(1.0f)));
    EXPECT_FALSE(skinned.get_bounds().is_valid()) << "joints without vertices and primitive boxes give no box";
}

TEST(GltfModelTest, JointsWithoutANodeTakeTheIdentity) {
    SkinnedModel skinned;
    const glm::mat4 bind = glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0));
    skinned.add_joint(0, bind);
    skinned.add_joint(-1, bind);
    skinned.add_joint(7, bind);
    // Joint 0 takes the node's world matrix times its bind matrix: a move of (1,0,0) after (0,2,0)
    // gives (1,2,0).
    skinned.update_joint_matrices(one_node(glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0))));
    EXPECT_EQ(skinned.get_joint_matrices()[0], glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 0)));
    // Joint -1 and joint 7 have no node in a one-node list, so their matrices are the identity.
    EXPECT_EQ(skinned.get_joint_matrices()[1], glm::mat4(1.0f));
    EXPECT_EQ(skinned.get_joint_matrices()[2], glm::mat4(1.0f));
}

class GltfComponentTest : public WorldRenderTest {
protected:
    // Adds a glTF render component to `entity` and casts it from the base component type.
    GltfRenderComponent* component(Entity& entity) {
        return static_cast<GltfRenderComponent*>(entity.add_component(COMPONENT_GLTF_RENDER));
    }
    // A mesh of one primitive with the unlit mesh program and a box from `low` to `high` on node 0.
    static GltfMesh mesh(const std::string& name, glm::vec3 low = glm::vec3(0.0f), glm::vec3 high = glm::vec3(1.0f)) {
        GltfMesh made;
        made.name = name;
        made.model = std::make_unique<Model>();
        made.model->add_bounds(AABB(low, high), 0);
        auto primitive = std::make_shared<NyxaMesh>();
        primitive->material = std::make_shared<NyxaMaterial>(name);
        primitive->material->program = HashedName("mesh");
        made.primitives.push_back(primitive);
        return made;
    }
    // The new node's id is its index. Each node after the first is made a child of node 0, and its
    // name maps to its index.
    static void add_node(GltfRenderComponent& c, const char* name, const glm::mat4& local = glm::mat4(1.0f)) {
        GltfNode node;
        node.id = int32_t(c.nodes.size());
        node.local = local;
        if (!c.nodes.empty()) c.nodes[0].children.push_back(uint16_t(c.nodes.size()));
        c.node_index.emplace(name, int32_t(c.nodes.size()));
        c.nodes.push_back(node);
    }
};

TEST_F(GltfComponentTest, MorphWeightsApplyOnceBySubstring) {
    GltfRenderComponent* c = component(*make_entity("face"));
    add_node(*c, "root");
    c->meshes.push_back(mesh("head"));
    NyxaMesh& primitive = *c->meshes[0].primitives[0];
    primitive.morph_target_names = {"mesh_jawOpen", "mesh_eyeBlink_L", "mouth"};
    // The third weight, 0.25, must survive, because no key below matches "mouth".
    primitive.morph_weights = {0, 0, 0.25f};
    // A key matches any target name that contains it. The empty key and a key longer than every
    // name change nothing.
    c->set_morph_weights({{"jawOpen", 0.5f}, {"eyeBlink_L", 1.0f}, {"", 0.7f}, {"a_much_longer_key_than_any", 0.9f}});
    c->update(0.0f);
    EXPECT_EQ(primitive.morph_weights, (std::vector<float>{0.5f, 1.0f, 0.25f}));
    // update applies the pending weights once and then clears them.
    EXPECT_TRUE(c->get_pending_morph_weights().empty());
}

TEST_F(GltfComponentTest, ShaderMorphingPacksWeightsFourToAVector) {
    Entity* entity = make_entity("face");
    GltfRenderComponent* c = component(*entity);
    add_node(*c, "root");
    c->meshes.push_back(mesh("head"));
    NyxaMesh& primitive = *c->meshes[0].primitives[0];
    primitive.morph_weights = {1, 2, 3, 4, 5, 6, 7};
    on_gl([&] { c->update_materials(0.0f); });
    uint16_t vectors = 0;
    const float* influences = primitive.material->get_uniform("u_morphTargetInfluences", &vectors);
    ASSERT_NE(influences, nullptr);
    // Seven weights fill two four-float vectors, ceil(7 / 4) = 2, and the eighth slot is 0.
    EXPECT_EQ(vectors, 2);
    EXPECT_EQ(std::vector<float>(influences, influences + 8), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(primitive.material->get_uniform("u_morphTargetCount")[0], 7.0f);
}

TEST_F(GltfComponentTest, FeedbackBatchOfFifteenTakesFourWeightVectors) {
    GltfRenderComponent* c = component(*make_entity("face"));
    add_node(*c, "root");
    c->meshes.push_back(mesh("head"));
    NyxaMesh& primitive = *c->meshes[0].primitives[0];
    primitive.morph_gpu.feedback = true;
    primitive.morph_gpu.feedback_material = std::make_shared<NyxaMaterial>("feedback");
    // One batch of 17 morph targets, larger than the 15 one feedback batch takes.
    primitive.morph_gpu.target_batches.emplace_back(17, std::make_shared<VertexBuffer>());
    on_gl([&] { c->prepare_morph_targets(); });
    EXPECT_EQ(primitive.morph_gpu.targets_per_batch, 15);
    // 15 targets need ceil(15 / 4) = 4 weight vectors.
    EXPECT_EQ(primitive.morph_gpu.weight_vectors, 4);
    ASSERT_NE(primitive.morph_gpu.feedback_primitive, nullptr);
    EXPECT_EQ(primitive.morph_gpu.feedback_primitive->record.uniforms.size(), 1u);
}

TEST_F(GltfComponentTest, ModelBoxMergesItsMeshes) {
    GltfRenderComponent* c = component(*make_entity("boxes"));
    add_node(*c, "root");
    c->meshes.push_back(mesh("a", {0, 0, 0}, {1, 1, 1}));
    c->meshes.push_back(mesh("b", {2, 0, 0}, {3, 1, 1}));
    // Box a runs from 0 to 1 and box b from 2 to 3 in x. Together they run from 0 to 3, so both
    // the centre and the half extent in x are 1.5.
    c->update_pose();
    EXPECT_EQ(c->get_bounds().center, glm::vec3(1.5f, 0.5f, 0.5f));
    EXPECT_EQ(c->get_bounds().half_extents, glm::vec3(1.5f, 0.5f, 0.5f));
    GltfRenderComponent* empty = component(*make_entity("empty"));
    empty->update_pose();
    // A component with no meshes reports zero half extents.
    EXPECT_EQ(empty->get_bounds().half_extents, glm::vec3(0.0f));
}

TEST_F(GltfComponentTest, DrawsUseTheOverrideAndTheNodeMatrix) {
    Entity* entity = make_entity("model");
    entity->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)));
    GltfRenderComponent* c = component(*entity);
    add_node(*c, "root");
    add_node(*c, "arm", glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0)));
    c->meshes.push_back(mesh("arm"));
    c->meshes[0].model = std::make_unique<Model>();
    // The primitive's box is tagged with node 1, the arm node, replacing the one on node 0.
    c->meshes[0].model->add_bounds(AABB(glm::vec3(0.0f), glm::vec3(1.0f)), 1);
    c->meshes[0].primitives[0]->node = 1;
    c->prepare_morph_targets();
    auto drawn = [&] {
        // The draw queue is cleared each time, so only this render's draws are returned.
        host.queue.clear();
        on_gl([&] { c->render(0.0f); });
        return host.queue.get_mesh_draws();
    };
    std::vector<MeshDrawEntry> draws = drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model, entity->get_world_matrix());
    EXPECT_EQ(draws[0].second, c->nodes[1].world);
    // Box centre (0.5,0.5,0.5), moved by the arm's (2,0,0) and the entity's (0,0,-5), gives
    // (2.5,0.5,-4.5).
    EXPECT_EQ(draws[0].box_center, glm::vec3(2.5f, 0.5f, -4.5f));
    const glm::mat4 held = glm::translate(glm::mat4(1.0f), glm::vec3(9, 9, 9));
    // With the override on, draws use the given matrix instead of the entity's world matrix.
    c->set_world_matrix_override(true, held);
    draws = drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model, held);

    // Hiding an unknown sub-mesh has no effect, and asking about it answers false.
    c->set_sub_mesh_visible("nothing", false);
    EXPECT_FALSE(c->get_sub_mesh_visible("nothing"));
    EXPECT_TRUE(c->get_sub_mesh_visible("arm"));
    c->set_sub_mesh_visible("arm", false);
    EXPECT_TRUE(drawn().empty());
    // The material is looked up by sub-mesh name and then by material name, and a name that does
    // not match gives null.
    EXPECT_EQ(c->get_sub_mesh_material("arm", "arm"), c->meshes[0].primitives[0]->material);
    EXPECT_EQ(c->get_sub_mesh_material("arm", "other"), nullptr);
}

TEST_F(GltfComponentTest, SkinnedDrawsCarryTheJointMatricesAndUnmatchedJointsTakeTheIdentity) {
    GltfRenderComponent* c = component(*make_entity("rig"));
    add_node(*c, "root");
    add_node(*c, "bone", glm::translate(glm::mat4(1.0f), glm::vec3(0, 3, 0)));
    GltfMesh skinned = mesh("body");
    auto model = std::make_unique<SkinnedModel>();
    model->add_joint(1, glm::mat4(1.0f));   // glTF node 1: the list's second node
    model->add_joint(42, glm::mat4(1.0f));  // no node has it
    skinned.model = std::move(model);
    c->meshes.push_back(std::move(skinned));
    c->prepare_morph_targets();
    const auto& joints = static_cast<SkinnedModel&>(*c->meshes[0].model).get_joint_matrices();
    // Joint 0 is on node 1 and takes that node's world matrix; joint 1, on node 42, takes the
    // identity.
    EXPECT_EQ(joints[0], c->nodes[1].world);
    EXPECT_EQ(joints[1], glm::mat4(1.0f));
    on_gl([&] { c->render(0.0f); });
    ASSERT_EQ(host.queue.get_mesh_draws().size(), 1u);
    // The draw carries both joint matrices, and its second matrix is the first joint's.
    EXPECT_EQ(host.queue.get_mesh_draws()[0].bone_count, 2);
    EXPECT_EQ(host.queue.get_mesh_draws()[0].second, joints[0]);
}

TEST_F(GltfComponentTest, DefaultMaterialsAndEntityBounds) {
    Entity* entity = make_entity("model");
    GltfRenderComponent* c = component(*entity);
    add_node(*c, "root");
    c->meshes.push_back(mesh("a", {0, 0, 0}, {2, 2, 2}));
    c->update_pose();
    const std::shared_ptr<NyxaMaterial> before = c->meshes[0].primitives[0]->material;
    // Passing false still replaces the primitive's material with a different one.
    entity->set_component_default_material(COMPONENT_GLTF_RENDER, false);
    EXPECT_NE(c->meshes[0].primitives[0]->material, before);
    // The entity's bounds come from the component's box, 0 to 2, centred at (1,1,1).
    EXPECT_EQ(entity->calculate_bounds(true).center, glm::vec3(1.0f));
}

}  // namespace
}  // namespace ae::test

// Bodies made from what the real model components load: a model file's mesh node and glTF
// primitives read through their loaders become mesh parts, a glTF rig's joints a skeleton, and a
// glTF cloth falls onto a glTF ground.
#include <gtest/gtest.h>

#include <cstring>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletSoftBody/btSoftBody.h>

#include "engine/loader/gltf_model_loader.h"
#include "engine/loader/gltf_writer.h"
#include "engine/loader/node_initial_data.h"
#include "engine/physics/entity_physics_data_converter.h"
#include "engine/rendering/pod/pod_file_fixture.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/pod_render_component.h"
#include "physics_test_host.h"
#include "support/test_support.h"

namespace {

using ae::ARVec3;
using ae::test::body_settings;

// A square grid of `side` x `side` points `spacing` apart in the XZ plane from `corner`, and the two
// triangles of each cell.
void grid(int side, float spacing, float corner, std::vector<float>& positions, std::vector<uint32_t>& indices) {
    positions.clear();
    indices.clear();
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            positions.insert(positions.end(), {corner + float(c) * spacing, 0.0f, corner + float(r) * spacing});
        }
    }
    for (int r = 0; r + 1 < side; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            const uint32_t a = uint32_t(r * side + c);
            indices.insert(indices.end(), {a, a + 1, a + uint32_t(side), a + 1, a + uint32_t(side) + 1, a + uint32_t(side)});
        }
    }
}

// The models' meshes get device buffers, so they are loaded and dropped on the render worker.
class RealModelPhysicsTest : public ae::test::EngineTest, public ae::test::PhysicsScene {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ae::ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    void TearDown() override {
        on_gl([&] {
            entities.clear();
            host.models.clear();
        });
        EngineTest::TearDown();
    }

    ae::Entity* entity(const std::string& name) {
        entities.push_back(std::make_unique<ae::Entity>(name));
        return entities.back().get();
    }
    // The glTF file's model entity, hung below `owner` as the scene loader hangs it below its node.
    void hang_gltf(ae::Entity& owner, const std::string& path) {
        ae::NodeInitialData description;
        description._name = owner.get_name();
        // As a scene node with physics settings asks: the loader keeps each primitive's CPU copy.
        description._enable_physics = true;
        on_gl([&] { owner.ensure_binding()->add_child(ae::load_gltf_model(path, description)); });
    }
    // One node placing a mesh of one primitive per grid, below a parent node at `parent_place`.
    std::string write_gltf(const std::string& name, const std::vector<std::vector<float>>& primitives,
                           const std::vector<std::vector<uint32_t>>& indices, const std::string& node_place,
                           const std::string& parent_place) {
        ae::test::GltfWriter file;
        std::vector<std::string> items;
        for (size_t p = 0; p < primitives.size(); ++p) {
            const int positions = file.floats(primitives[p], "VEC3", 3);
            const int faces = file.indices(indices[p], 5125);
            items.push_back("{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                            "},\"indices\":" + std::to_string(faces) + "}");
        }
        file.meshes.push_back("{\"primitives\":[" + ae::test::join(items) + "]}");
        file.nodes.push_back("{\"name\":\"holder\",\"translation\":[" + parent_place + "],\"children\":[1]}");
        file.nodes.push_back("{\"name\":\"" + name + "\",\"mesh\":0,\"translation\":[" + node_place + "]}");
        return file.write(folder, "models/", name);
    }

    ae::test::TempDir folder;
    ae::EntityPhysicsDataConverter converter;
    std::vector<std::unique_ptr<ae::PhysicsMeshPart>> parts;
};

const std::vector<float> k_triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The model file's bar interleaves a bone byte with each position (16 bytes a vertex): its part
// holds the positions alone. The glTF primitives follow, placed by their node's global matrix, and
// are taken over: a second shape of the entity gets the model file's part only.
TEST_F(RealModelPhysicsTest, AModelFileMeshComesFirstThenEveryGltfPrimitiveAtItsNode) {
    const std::vector<uint8_t> pod_bytes = ae::test::animated_pod_file();
    folder.write_file("models/animated.pod", std::string(pod_bytes.begin(), pod_bytes.end()));
    ae::Entity* e = entity("model");
    auto* pod = static_cast<ae::PodRenderComponent*>(e->add_component(ae::COMPONENT_POD_RENDER));
    pod->set_model_path("models");
    pod->set_model_name("animated.pod");
    pod->set_node_name("bar");
    on_gl([&] { pod->load_model(nullptr, true, ""); });
    ASSERT_NE(pod->get_model(), nullptr);
    hang_gltf(*e, write_gltf("plate", {k_triangle, k_triangle}, {{0, 1, 2}, {0, 2, 1}}, "3, 0, 0", "0, 0, 1"));
    const glm::mat4 start = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));

    converter.collect_mesh_parts(e, parts, start);

    ASSERT_EQ(parts.size(), 3u);
    const std::vector<float> bar = {0, 0, 0, 2.0f / 3.0f, 0, 0, 4.0f / 3.0f, 0, 0, 2, 0, 0};
    ASSERT_EQ(parts[0]->vertices.size(), bar.size());
    for (size_t i = 0; i < bar.size(); ++i) EXPECT_FLOAT_EQ(parts[0]->vertices[i], bar[i]) << i;
    EXPECT_EQ(parts[0]->index_size, 2u);
    EXPECT_EQ(parts[0]->index_count, 6u);
    EXPECT_EQ(parts[0]->transform, start * pod->get_node_matrix());
    const glm::mat4 node = glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 1));
    for (size_t p : {1u, 2u}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(parts[p]->vertices, k_triangle);
        EXPECT_EQ(parts[p]->transform, start * node);
    }
    EXPECT_EQ(parts[2]->index_at(1), 2u);

    std::vector<std::unique_ptr<ae::PhysicsMeshPart>> again;
    converter.collect_mesh_parts(e, again, start);
    EXPECT_EQ(again.size(), 1u);
}

// A root with two children, each with one child, read from a glTF file: the joints below the root
// come breadth first (child, child, grandchild, grandchild), numbered as the model's nodes are
// (depth first from the root), each at its place in the model's space.
TEST_F(RealModelPhysicsTest, JointsOfAGltfRigFollowBreadthFirstBelowTheRoot) {
    ae::test::GltfWriter file;
    file.nodes = {R"({"name":"root","translation":[0,10,0],"children":[1,3]})",
                  R"({"name":"a","translation":[1,0,0],"children":[2]})", R"({"name":"a1","translation":[0,-1,0]})",
                  R"({"name":"b","translation":[-1,0,0],"children":[4]})", R"({"name":"b1","translation":[0,-1,0]})"};
    ae::Entity* rig = entity("rig");
    hang_gltf(*rig, file.write(folder, "models/", "rig"));
    ae::GltfModelSource* model = nullptr;
    for (ae::Entity* root : rig->get_children()[0]->get_children()) model = ae::EntityPhysicsDataConverter::find_gltf_model(root);
    ASSERT_NE(model, nullptr);
    ae::PhysicsSkeleton skeleton;
    {
        ae::test::LogCapture log;
        converter.convert_joints(model, skeleton, "hips");
        EXPECT_TRUE(log.contains("[EntityPhysicsDataConverter] no joint find hips"));
        EXPECT_EQ(skeleton.joint_count, 0);
    }

    converter.convert_joints(model, skeleton, "root");

    ASSERT_EQ(skeleton.joint_count, 4);
    EXPECT_EQ(skeleton.root_position, glm::vec3(0, 10, 0));
    const std::vector<uint16_t> order = {1, 3, 2, 4};
    const std::vector<glm::vec4> places = {{1, 10, 0, 1}, {-1, 10, 0, 1}, {1, 9, 0, 1}, {-1, 9, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(skeleton.joint_nodes[k], order[size_t(k)]) << k;
        EXPECT_EQ(skeleton.rest_positions[size_t(k)], places[size_t(k)]) << k;
    }
}

// A cloth read from a glTF file, placed where its entity stands, falls onto a ground read from
// another glTF file, static (a BVH) or dynamic (GImpact, itself lying on a floor), and comes to
// rest on it.
TEST_F(RealModelPhysicsTest, AGltfClothComesToRestOnAStaticOrADynamicMesh) {
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    grid(2, 10.0f, -5.0f, positions, indices);
    const std::string ground_file = write_gltf("ground", {positions}, {indices}, "0, 0, 0", "0, 0, 0");
    grid(5, 1.0f, 0.0f, positions, indices);
    const std::string cloth_file = write_gltf("cloth", {positions}, {indices}, "0, 0, 0", "0, 0, 0");
    for (const char* type : {"static", "dynamic"}) {
        SCOPED_TRACE(type);
        on_gl([&] { entities.clear(); });
        make_world();
        const bool dynamic = std::string(type) == "dynamic";
        // The dynamic ground lies on a box floor whose top is at y = 0.
        if (dynamic) add_ground();
        ae::Entity* ground = entity("slab");
        ground->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, dynamic ? 0.1f : 0.0f, 0)));
        hang_gltf(*ground, ground_file);
        auto* ground_physics = static_cast<ae::PhysicsComponent*>(ground->add_component(ae::COMPONENT_PHYSICS));
        ground_physics->configure(body_settings(type, "mesh", 5.0f), -1);
        ground_physics->update(0.0f);
        ASSERT_EQ(body_of(ground)->get_state(), ae::IN_WORLD);
        EXPECT_EQ(body_of(ground)->get_bt_shape()->getShapeType(),
                  dynamic ? GIMPACT_SHAPE_PROXYTYPE : TRIANGLE_MESH_SHAPE_PROXYTYPE);

        ae::Entity* cloth = entity("cloth");
        cloth->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(-2, 1, -2)));
        hang_gltf(*cloth, cloth_file);
        auto* cloth_physics = static_cast<ae::PhysicsComponent*>(cloth->add_component(ae::COMPONENT_PHYSICS));
        cloth_physics->configure(body_settings("dynamic_soft", "mesh"), -1);
        cloth_physics->update(0.0f);
        ASSERT_EQ(body_of(cloth)->get_state(), ae::IN_WORLD);
        btSoftBody* soft = body_of(cloth)->get_soft_body();
        ASSERT_EQ(soft->m_nodes.size(), 25);
        EXPECT_NEAR(soft->m_nodes[24].m_x.x(), 2.0f, 1e-5f);
        EXPECT_NEAR(soft->m_nodes[24].m_x.y(), 1.0f, 1e-5f);
        run_frames(90);
        std::vector<float> settled;
        for (int i = 0; i < soft->m_nodes.size(); ++i) settled.push_back(soft->m_nodes[i].m_x.y());
        run_frames(60);
        const float top = glm::vec3(ground->get_world_matrix()[3]).y;
        // Soft bodies keep a collision margin of a quarter unit above what they lie on.
        for (int i = 0; i < soft->m_nodes.size(); ++i) {
            EXPECT_GT(soft->m_nodes[i].m_x.y(), top + 0.1f) << i;
            EXPECT_LT(soft->m_nodes[i].m_x.y(), top + 0.5f) << i;
            EXPECT_NEAR(soft->m_nodes[i].m_x.y(), settled[i], 0.05f) << i;
        }
        EXPECT_GT(top, -0.1f);
    }
}

}  // namespace

/*
 * Checks how the converter turns an entity's models into physics data: collect_mesh_parts puts the
 * POD mesh part first, then each glTF primitive, and a primitive flagged as skinned gets only the
 * start transform. A glTF model's parts can be collected once only. A POD mesh whose sizes
 * disagree is refused with a log line. convert_joints must survive looping or out-of-range child
 * lists and a null model.
 */
#include "engine/physics/entity_physics_data_converter.h"

#include <gtest/gtest.h>

#include "engine/system/world/binding_component.h"
#include "fake_models.h"
#include "support/test_support.h"

namespace {

using ae::test::FakeGltfModel;

class PhysicsDataConverterTest : public ae::test::ModelPhysicsTest {
protected:
    // The fixture's list owns the entity, so the returned pointer stays valid until the fixture
    // goes.
    ae::Entity* entity(const std::string& name) {
        entities.push_back(std::make_unique<ae::Entity>(name));
        return entities.back().get();
    }

    ae::EntityPhysicsDataConverter converter;
    // Output of collect_mesh_parts; each test reads it, and the refusal loop clears it before each
    // case.
    std::vector<std::unique_ptr<ae::PhysicsMeshPart>> parts;
};

// One triangle: three vertices of x, y, z, nine floats in all.
const std::vector<float> k_triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST_F(PhysicsDataConverterTest, PodComesFirstThenEveryGltfPrimitivePlacedByItsNodeUnlessSkinned) {
    ae::Entity* e = entity("model");
    FakeGltfModel* gltf = ae::test::give_gltf(*e);
    ae::test::FakePodModel* pod = ae::test::give_pod(*e);
    // Each vertex padded to 20 bytes, as a POD mesh interleaves normals and UVs.
    pod->set_mesh(k_triangle, 20, {0, 1, 2});
    pod->node_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7));
    const uint16_t moved = gltf->add_node("moved", -1, glm::vec3(3, 0, 0));
    gltf->add_primitive(false, moved, k_triangle, {0, 1, 2});
    // The index order differs from the first primitive, so index_at(1) == 2 tells this part apart.
    // As a skinned primitive it ignores its node, so its transform is start alone.
    gltf->add_primitive(true, moved, k_triangle, {0, 2, 1});
    const glm::mat4 start = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));

    converter.collect_mesh_parts(e, parts, start);

    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->index_size, 2u);
    // The 20-byte stride is dropped: the part keeps only the nine position floats.
    EXPECT_EQ(parts[0]->vertices, k_triangle);
    // Worked case: start scales by 2 and the POD node moves z by 7, so the part's transform is
    // their product in that order.
    EXPECT_EQ(parts[0]->transform, start * pod->node_matrix);
    EXPECT_EQ(parts[1]->transform, start * gltf->nodes[moved].global);
    EXPECT_EQ(parts[2]->transform, start);
    EXPECT_EQ(parts[2]->index_at(1), 2u);
}

TEST_F(PhysicsDataConverterTest, GltfPartsReachOneShapeOnlyAndChildrenFollowTheirParent) {
    ae::Entity* parent = entity("parent");
    auto* child = new ae::Entity("child");
    parent->ensure_binding()->add_child(child);
    FakeGltfModel* gltf = ae::test::give_gltf(*child);
    gltf->add_node("root", -1, glm::vec3(0));
    gltf->add_primitive(false, 0, k_triangle, {0, 1, 2});

    // The walk reaches the child's glTF through the parent's binding.
    converter.collect_mesh_parts(parent, parts, glm::mat4(1.0f));
    EXPECT_EQ(parts.size(), 1u);
    std::vector<std::unique_ptr<ae::PhysicsMeshPart>> second;
    // The first collect has already taken the glTF parts, so a second collect from the child finds
    // none.
    converter.collect_mesh_parts(child, second, glm::mat4(1.0f));
    EXPECT_TRUE(second.empty());
}

TEST_F(PhysicsDataConverterTest, APodMeshShorterThanItsCountsIsRefused) {
    ae::Entity* e = entity("short");
    ae::test::FakePodModel* pod = ae::test::give_pod(*e);
    // A stride of 12 bytes is exactly three floats, so the buffers match their counts until a case
    // spoils one field.
    pod->set_mesh(k_triangle, 12, {0, 1, 2});
    struct Case {
        const char* what;
        void (*spoil)(ae::PodPhysicsMesh&);
    };
    const Case cases[] = {
        {"vertex block", [](ae::PodPhysicsMesh& m) { m.vertex_data_size -= 1; }},
        {"index block", [](ae::PodPhysicsMesh& m) { m.face_count = 2; }},
        {"stride below a position", [](ae::PodPhysicsMesh& m) { m.stride = 8; }},
        {"vertex count", [](ae::PodPhysicsMesh& m) { m.vertex_count = 0x40000000u; }},
    };
    // Each case starts again from this intact mesh, so only one field is ever wrong at a time.
    const ae::PodPhysicsMesh sound = pod->mesh;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pod->mesh = sound;
        c.spoil(pod->mesh);
        ae::test::LogCapture log;
        parts.clear();
        converter.collect_mesh_parts(e, parts, glm::mat4(1.0f));
        EXPECT_TRUE(parts.empty());
        EXPECT_TRUE(log.contains("POD mesh refused"));
    }
}

// A file may list a node under its own child, or an index past the last node; the real loader
// refuses such a file, the walk does not rely on it.
TEST_F(PhysicsDataConverterTest, AChildListThatLoopsIsWalkedOnceAndANullModelDoesNothing) {
    FakeGltfModel* gltf = ae::test::give_gltf(*entity("rig"));
    const uint16_t root = gltf->add_node("root", -1, glm::vec3(0));
    const uint16_t a = gltf->add_node("a", root, glm::vec3(1, 0, 0));
    // Node a lists the root, itself and an index past the last node as children.
    gltf->nodes[a].children = {root, a, 999};
    ae::PhysicsSkeleton skeleton;
    converter.convert_joints(gltf, skeleton, "root");
    // Only a counts as a joint: the loop back to root, the repeat of a and index 999 add none.
    EXPECT_EQ(skeleton.joint_count, 1);
    // A null model leaves the skeleton from the previous call untouched.
    converter.convert_joints(nullptr, skeleton, "root");
    EXPECT_EQ(skeleton.joint_count, 1);
}

}  // namespace

// Scenes, nodes and names of a glTF file as the model entity and its components hold them, and
// files that must not load (or load only in part), each with one log line.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/entity_physics_data_converter.h"
#include "gltf_fixture.h"

namespace ae::test {
namespace {

using GltfConversionTest = GltfLoadTest;

// Roots of every scene become children in scene order (A, then B and C), prefixed with the load
// name. The model entity itself is named from the load name and the file name.
TEST_F(GltfConversionTest, EveryRootOfEverySceneBecomesAChildInFileOrder) {
    GltfWriter file;
    file.nodes = {R"({"name":"A"})", R"({"name":"B"})", R"({"name":"C"})"};
    file.scenes = {R"({"nodes":[0]})", R"({"nodes":[1,2]})"};
    load(file.write(folder, "res/model/", "Fox"), "fox");
    std::vector<std::string> names;
    for (Entity* root : roots()) {
        names.push_back(root->get_name());
        EXPECT_NE(root->find_component(COMPONENT_GLTF_RENDER), nullptr);
    }
    EXPECT_EQ(model->get_name(), "fox_Fox");
    EXPECT_EQ(names, (std::vector<std::string>{"fox_A", "fox_B", "fox_C"}));
}

TEST_F(GltfConversionTest, LocalTransformsAndStoredScale) {
    struct Case {
        const char* node;
        glm::mat4 local;
        glm::vec3 scale;
    };
    // A matrix wins over the translation and leaves the stored scale at 0. A scale of 2 is both
    // applied and stored. A two-value translation is ignored. The quaternion (0, 0, sin 45, cos
    // 45) turns 90 degrees about z.
    const Case cases[] = {
        {R"({"name":"m","matrix":[1,0,0,0,0,1,0,0,0,0,1,0,7,8,9,1],"translation":[1,2,3]})",
         glm::translate(glm::mat4(1.0f), glm::vec3(7, 8, 9)), glm::vec3(0.0f)},
        {R"({"name":"s","scale":[2,2,2]})", glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), glm::vec3(2.0f)},
        {R"({"name":"t","translation":[1,2]})", glm::mat4(1.0f), glm::vec3(1.0f)},
        {R"({"name":"r","rotation":[0,0,0.7071068,0.7071068]})",
         glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)), glm::vec3(1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        GltfWriter file;
        file.nodes = {c.node};
        load(file.write(folder, "", "node"));
        ASSERT_NE(component(), nullptr);
        const GltfNode& node = component()->nodes.at(0);
        for (int col = 0; col < 4; ++col) {
            // The tolerance absorbs rounding in the 90-degree rotation's sine and cosine.
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(node.local[col][row], c.local[col][row], 1e-6f);
        }
        EXPECT_EQ(node.scale, c.scale);
    }
}

// Records are in pre-order (body, arm, hand, arm) and keep the file's child indices. The name
// "arm" appears twice; find_node returns the first, record 1.
TEST_F(GltfConversionTest, NodeListIsPreOrderAndTheFirstOfANameWins) {
    GltfWriter file;
    file.nodes = {R"({"name":"body","children":[1,3]})", R"({"name":"arm","children":[2]})", R"({"name":"hand"})",
                  R"({"name":"arm"})"};
    load(file.write(folder, "", "rig"));
    GltfRenderComponent* rig = component();
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->nodes.size(), 4u);
    EXPECT_EQ(rig->nodes[0].children, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(rig->nodes[1].children, (std::vector<uint16_t>{2}));
    EXPECT_EQ(rig->nodes[3].id, 3);
    EXPECT_EQ(rig->find_node("arm"), 1);
    EXPECT_EQ(rig->find_node("hand"), 2);
}

TEST_F(GltfConversionTest, GlbFilesAndMissingFilesGiveABareModel) {
    // A .glb file still gives a model named n_m, but no roots.
    folder.write_file("m.glb", "glTF");
    EXPECT_EQ(load("m.glb", "n")->get_name(), "n_m");
    EXPECT_TRUE(roots().empty());
    LogCapture log;
    // A missing file gives a model with no children and exactly one glTF log line.
    EXPECT_TRUE(load("missing.gltf")->get_children().empty());
    EXPECT_EQ(log.matching("glTF").size(), 1u);
}

TEST_F(GltfConversionTest, WarpingDefinitionWithoutChildrenChangesNothing) {
    GltfWriter file;
    file.nodes = {R"({"name":"root","children":[1],"mesh":0})", R"({"name":"warpingDefinition"})"};
    triangle_mesh(file);
    load(file.write(folder, "", "warp"));
    ASSERT_NE(component(), nullptr);
    // warpingDefinition only changes materials through its children; without them, the mesh's
    // material is not the "warp" program.
    EXPECT_NE(component()->meshes.at(0).primitives.at(0)->material->program, HashedName("warp"));

    GltfWriter warped;
    warped.nodes = {R"({"name":"warpingDefinition","children":[1]})", R"({"name":"face","mesh":0})"};
    triangle_mesh(warped);
    load(warped.write(folder, "", "warped"));
    ASSERT_NE(component(), nullptr);
    const NyxaMaterial& material = *component()->meshes.at(0).primitives.at(0)->material;
    // The child's mesh under warpingDefinition gets the "warp" program and shading model 5.
    EXPECT_EQ(material.program, HashedName("warp"));
    EXPECT_EQ(material.get_shading_model(), 5);
}

// A node asking for physics keeps each primitive's positions and indices, which physics takes over
// once, placed by the primitive's node; its joints are found by name.
TEST_F(GltfConversionTest, PhysicsTakesTheLoadTimeMeshCopies) {
    GltfWriter file;
    const int list = file.indices({0, 1, 2}, 5121);
    triangle_mesh(file, "tri", ",\"indices\":" + std::to_string(list));
    // The mesh sits on child "lifted", moved up 2, so the part's transform is that translation.
    file.nodes = {R"({"name":"root","children":[1]})", R"({"name":"lifted","mesh":0,"translation":[0,2,0]})"};
    description._enable_physics = true;
    load(file.write(folder, "", "tri"));
    ASSERT_NE(component(), nullptr);
    EntityPhysicsDataConverter converter;
    std::vector<std::unique_ptr<PhysicsMeshPart>> parts;
    // Parts are collected from the first root with an identity parent transform.
    converter.collect_mesh_parts(roots()[0], parts, glm::mat4(1.0f));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(is_sound_mesh_part(*parts[0]));
    EXPECT_EQ(parts[0]->vertices, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(parts[0]->triangle_count(), 1u);
    EXPECT_EQ(parts[0]->transform, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)));
    parts.clear();
    converter.collect_mesh_parts(roots()[0], parts, glm::mat4(1.0f));
    // The first collection takes the kept positions and indices, so a second one finds none.
    EXPECT_TRUE(parts.empty()) << "a copy is taken once";
    uint16_t lifted = 0;
    // Looking up by the name's hash finds record 1, whose global matrix is its world matrix.
    EXPECT_TRUE(component()->find_node_by_name_hash(HashedName("lifted").hash, lifted));
    EXPECT_EQ(lifted, 1);
    EXPECT_EQ(component()->get_node(lifted)->global, component()->nodes[1].world);
}

// Each file is refused whole (no roots) or loses only the part named, with one log line saying so.
TEST_F(GltfConversionTest, HostileFilesLoseThePartTheyBreakWithOneLogLine) {
    struct Case {
        const char* name;
        void (*edit)(GltfWriter&);
        const char* bin_uri;
        size_t roots;
        size_t primitives;  // of the first root's first mesh, when it has one
    };
    const Case cases[] = {
        {"count 2^31",
         [](GltfWriter& f) {
             // A 2^31 count drops the mesh's primitive but keeps the root.
             f.accessors[0] = R"({"bufferView":0,"componentType":5126,"count":2147483648,"type":"VEC3"})";
         },
         "", 1, 0},
        {"missing bin", [](GltfWriter&) {}, "gone.bin", 0, 0},
        {"parent uri", [](GltfWriter&) {}, "../outside.bin", 0, 0},
        {"absolute uri", [](GltfWriter&) {}, "/etc/hostname", 0, 0},
        {"children cycle", [](GltfWriter& f) { f.nodes = {R"({"name":"a","children":[1],"mesh":0})", R"({"children":[0]})"}; },
         "", 0, 0},
        {"view past buffer",
         [](GltfWriter& f) { f.views[0] = R"({"buffer":0,"byteOffset":4,"byteLength":36})"; }, "", 1, 0},
        {"mesh past list", [](GltfWriter& f) { f.nodes = {R"({"name":"a","mesh":7})"}; }, "", 1, 0},
    };
    // Declared here but not used by any case.
    TempDir outside;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfWriter file;
        file.nodes = {R"({"name":"a","mesh":0})"};
        triangle_mesh(file);
        c.edit(file);
        const std::string path = file.write(folder, "res/", "hostile", c.bin_uri);
        // outside.bin is written in the folder, one level above res/, so "../outside.bin" names a
        // file that exists. The load must still be refused.
        folder.write_file("outside.bin", std::string(36, '\0'));
        LogCapture log;
        load(path);
        EXPECT_EQ(roots().size(), c.roots);
        // The primitive count is checked only when a root loaded and has a mesh.
        if (c.roots && component() && !component()->meshes.empty()) {
            EXPECT_EQ(component()->meshes[0].primitives.size(), c.primitives);
        }
        const std::vector<LogLine> lines = log.matching("glTF");
        // Each case must log exactly one glTF line; the last one is printed when the count is
        // wrong.
        EXPECT_EQ(lines.size(), 1u) << (lines.empty() ? std::string() : lines.back().text);
    }
}

}  // namespace
}  // namespace ae::test

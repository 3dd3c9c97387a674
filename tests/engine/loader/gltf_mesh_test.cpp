// glTF meshes on the real device: streams, indices and morph targets read back from their buffers,
// and models drawn: interleaved data as its packed twin, a bending two-joint bar, morph targets
// blended by transform feedback.
#include <glm/gtc/matrix_transform.hpp>

#include "gltf_draw_fixture.h"

namespace ae::test {
namespace {

// The rest positions of the three vertices. The writer builds from them, and the expectations
// compare against them.
const std::vector<float> k_triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// A triangle with `n` targets; target i moves vertex i % 3 by (i + 1) / 100 along x, y and z.
std::string morphing_triangle(GltfWriter& file, size_t n, const std::string& weights = "") {
    const int positions = file.floats(k_triangle, "VEC3", 3);
    std::vector<std::string> targets;
    for (size_t i = 0; i < n; ++i) {
        // Example: for target i = 4, vertex 4 % 3 = 1 moves, so delta[3..5] become 5 / 100 = 0.05.
        std::vector<float> delta(9, 0.0f);
        for (int c = 0; c < 3; ++c) delta[(i % 3) * 3 + size_t(c)] = float(i + 1) / 100.0f;
        const int accessor = file.floats(delta, "VEC3", 3);
        // The name goes in at index 1, right after the accessor's opening brace, so the text stays
        // valid JSON. It must end with a comma.
        file.accessors[size_t(accessor)].insert(1, "\"name\":\"Face.target" + std::to_string(i) + "\",");
        targets.push_back("{\"POSITION\":" + std::to_string(accessor) + "}");
    }
    file.nodes = {R"({"name":"face","mesh":0})"};
    // `weights`, when given, follows the mesh name and must start with a comma.
    file.meshes.push_back("{\"name\":\"face\"" + weights + ",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                          std::to_string(positions) + "},\"targets\":[" + join(targets) + "]}]}");
    return "";
}

TEST_F(GltfDrawTest, MorphTargetFormByTargetCount) {
    struct Case {
        size_t targets;
        size_t batches;  // 0: the vertex-shader form
    };
    // Nine targets stay in the vertex-shader form. From 10 targets on, blending moves to feedback
    // in batches of at most 15: 10 and 15 need one batch, 16 needs two, and 31 needs three.
    for (const Case& c : {Case{9, 0}, Case{10, 1}, Case{15, 1}, Case{16, 2}, Case{31, 3}}) {
        SCOPED_TRACE(c.targets);
        GltfWriter file;
        morphing_triangle(file, c.targets);
        load(file.write(folder, "", "face"));
        ASSERT_NE(component(), nullptr);
        const NyxaMesh& mesh = *component()->meshes.at(0).primitives.at(0);
        const MorphGpuData& morph = mesh.morph_gpu;
        EXPECT_EQ(mesh.morph_target_names.size(), c.targets);
        if (c.batches == 0) {
            EXPECT_FALSE(morph.feedback);
            // The vertex-shader form keeps one buffer for the rest positions plus one per target,
            // and turns NYXA_USE_MORPH on in the material.
            EXPECT_EQ(mesh.vertex_buffers.size(), 1 + c.targets);
            EXPECT_EQ(mesh.material->defines.at(HashedName("NYXA_USE_MORPH")), HashedName("NYXA_ENABLED"));
            continue;
        }
        // In the feedback form the material's morph define is off, because the drawn buffer
        // already holds the blended positions.
        EXPECT_EQ(mesh.material->defines.at(HashedName("NYXA_USE_MORPH")), HashedName("NYXA_DISABLED"));
        ASSERT_TRUE(morph.feedback);
        ASSERT_EQ(morph.target_batches.size(), c.batches);
        // The first vertex buffer is the one the mesh draws with.
        const std::shared_ptr<VertexBuffer>& own = mesh.vertex_buffers.at(0);
        const auto& batches = morph.target_batches;
        // The last batch writes what the mesh draws with; each later batch reads the one before.
        EXPECT_EQ(batches.back()[1], own);
        for (size_t j = 1; j < batches.size(); ++j) EXPECT_EQ(batches[j][0], batches[j - 1][1]);
        EXPECT_NE(batches[0][0], own);
        // The buffers alternate between batches. With two batches the chain is rest, then a
        // separate buffer, then own. With three it is rest, own, a separate buffer, own, so the
        // first batch writes own.
        if (c.batches == 2) EXPECT_NE(batches[0][1], own);
        if (c.batches == 3) EXPECT_EQ(batches[0][1], own);
        size_t targets = 0;
        // Each batch holds its size minus 2 targets, and together they cover every target exactly
        // once.
        for (const auto& batch : batches) targets += batch.size() - 2;
        EXPECT_EQ(targets, c.targets);
        // Example: 10 targets give 10 per batch, while 16 and 31 give 15.
        EXPECT_EQ(morph.targets_per_batch, std::min<size_t>(c.targets, 15));
        // The first batch's input buffer holds the unmoved triangle.
        EXPECT_EQ(read_floats(*batches[0][0], 9), k_triangle) << "the first batch reads the rest positions";
    }
}

TEST_F(GltfDrawTest, TargetNamesAndDefaultWeights) {
    GltfWriter file;
    // A single weight is given for four targets.
    morphing_triangle(file, 4, ",\"weights\":[0.5]");
    // "Face.target0" is 12 characters long. accessors[1] is target 0 because accessor 0 holds the
    // positions.
    file.accessors[1].replace(file.accessors[1].find("Face.target0"), 12, "Face.blink_L");
    file.accessors[2].replace(file.accessors[2].find("Face.target1"), 12, "smile");
    load(file.write(folder, "", "face"));
    ASSERT_NE(component(), nullptr);
    const NyxaMesh& mesh = *component()->meshes.at(0).primitives.at(0);
    // Everything up to the dot is dropped, so "Face.blink_L" becomes "blink_L" and "Face.target2"
    // becomes "target2". A name without a dot, "smile", stays as it is.
    EXPECT_EQ(mesh.morph_target_names, (std::vector<std::string>{"blink_L", "smile", "target2", "target3"}));
    // Weights missing from the mesh's list are filled with 0 up to the target count.
    EXPECT_EQ(mesh.morph_weights, (std::vector<float>{0.5f, 0, 0, 0}));
}

TEST_F(GltfDrawTest, IndexBuffersByComponentType) {
    struct Case {
        int component_type;
        bool wide;
    };
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 0};
    // Component type 5125 (unsigned int) gives a wide buffer of 4 bytes per index. 5123 (unsigned
    // short) and 5121 (unsigned byte) both give 2 bytes, so byte indices are widened.
    for (const Case& c : {Case{5125, true}, Case{5123, false}, Case{5121, false}}) {
        SCOPED_TRACE(c.component_type);
        GltfWriter file;
        const int list = file.indices(indices, c.component_type);
        triangle_mesh(file, "tri", ",\"indices\":" + std::to_string(list));
        file.nodes = {R"({"name":"tri","mesh":0})"};
        load(file.write(folder, "", "tri"));
        ASSERT_NE(component(), nullptr);
        const IndexBuffer& buffer = *component()->meshes.at(0).primitives.at(0)->index_buffer;
        EXPECT_EQ(buffer.wide, c.wide);
        EXPECT_EQ(buffer.count, indices.size());
        // The device buffer is read only after a frame has run.
        frame();
        const size_t size = c.wide ? 4 : 2;
        const std::vector<uint8_t> bytes =
            read_back(gfx::get_internal(buffer.handles->static_handle), indices.size() * size);
        for (size_t i = 0; i < indices.size(); ++i) {
            uint32_t value = 0;
            // Only `size` bytes are copied into the low bytes of a zeroed value, which gives the
            // index on a little-endian host.
            std::memcpy(&value, bytes.data() + i * size, size);
            EXPECT_EQ(value, indices[i]);
        }
    }
}

TEST_F(GltfDrawTest, InterleavedFileDrawsAsItsPackedTwin) {
    const std::vector<float> square = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<float>> positions;
    // Pad 0 writes packed arrays. Pad 3 adds three zero floats after each VEC3, for a stride of (3
    // + 3) * 4 = 24 bytes.
    for (int pad : {0, 3}) {
        GltfWriter file;
        const int p = pad ? file.strided_floats(square, "VEC3", 3, pad) : file.floats(square, "VEC3", 3);
        const int n = pad ? file.strided_floats(normals, "VEC3", 3, pad) : file.floats(normals, "VEC3", 3);
        const int list = file.indices({0, 1, 2, 2, 1, 3}, 5123);
        // The scale of 0.5 shrinks the square from -1..1 to -0.5..0.5 on x and y.
        file.nodes = {R"({"name":"square","mesh":0,"scale":[0.5,0.5,1]})"};
        file.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                              ",\"NORMAL\":" + std::to_string(n) + "},\"indices\":" + std::to_string(list) + "}]}");
        load(file.write(folder, "", pad ? "interleaved" : "packed"));
        ASSERT_NE(component(), nullptr);
        pictures.push_back(draw(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2))));
        // Slot 1 is read back as positions. Both files must give the packed square, so the
        // interleaved stride is taken apart on load.
        positions.push_back(read_floats(*component()->meshes[0].primitives[0]->vertex_buffers[1], square.size()));
    }
    EXPECT_EQ(positions[0], square);
    EXPECT_EQ(positions[1], square);
    // The centre pixel is lit and the corner at (4, 4) is not, and the two files draw the same
    // pixels.
    EXPECT_TRUE(lit(pictures[0], 32, 32));
    EXPECT_FALSE(lit(pictures[0], 4, 4));
    EXPECT_EQ(pictures[0], pictures[1]);
}

// What a stream's buffer holds by its component type: bytes the device reads as they are (unsigned
// bytes, signed shorts, floats), floats as the shader would have seen the others.
TEST_F(GltfDrawTest, StreamsByComponentType) {
    struct Case {
        const char* attribute;
        int component_type;
        bool normalized;
        const char* type;
        std::vector<uint8_t> bytes;  // three vertices
        std::vector<float> floats;   // the buffer as floats; empty: the bytes unchanged
    };
    // Each value becomes two little-endian bytes. For example, -32767 becomes 0x01, 0x80.
    auto shorts = [](std::initializer_list<int> values) {
        std::vector<uint8_t> bytes;
        for (int v : values) bytes.insert(bytes.end(), {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)});
        return bytes;
    };
    // Normalized unsigned bytes and normalized signed shorts stay as raw bytes. Normalized
    // unsigned shorts become floats, 65535 to 1. Unnormalized unsigned shorts keep their values as
    // floats. Normalized signed bytes map 0x81 (-127) and 0x80 (-128) both to -1 and 0x7F to 1. An
    // unnormalized 0xFF reads as -1.
    const Case cases[] = {
        {"COLOR_0", 5121, true, "VEC4", {0, 255, 128, 7, 1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"TEXCOORD_0", 5122, true, "VEC2", shorts({-32767, 32767, 0, 1, 2, 3}), {}},
        {"COLOR_0", 5123, true, "VEC2", shorts({0, 65535, 65535, 0, 0, 0}), {0, 1, 1, 0, 0, 0}},
        {"JOINTS_0", 5123, false, "VEC2", shorts({0, 1, 300, 2, 65535, 3}), {0, 1, 300, 2, 65535, 3}},
        {"NORMAL", 5120, true, "VEC3", {0x81, 0, 0x7F, 0x80, 0, 0, 0, 0, 0}, {-1, 0, 1, -1, 0, 0, 0, 0, 0}},
        {"WEIGHTS_0", 5120, false, "VEC3", {0xFF, 2, 3, 0, 0, 0, 0, 0, 0}, {-1, 2, 3, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + std::to_string(c.component_type));
        GltfWriter file;
        const int p = file.floats(k_triangle, "VEC3", 3);
        // Three elements in a view without a stride. "normalized" is written only for the
        // normalized cases.
        const int a = file.accessor(file.view(c.bytes.data(), c.bytes.size()), c.component_type, 3, c.type,
                                    c.normalized ? "\"normalized\":true" : "");
        file.nodes = {R"({"mesh":0})"};
        file.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) + ",\"" +
                              c.attribute + "\":" + std::to_string(a) + "}}]}");
        load(file.write(folder, "", "streams"));
        ASSERT_NE(component(), nullptr);
        const NyxaMesh& mesh = *component()->meshes.at(0).primitives.at(0);
        // Only two streams are expected: the positions and the attribute under test.
        ASSERT_EQ(mesh.vertex_buffers.size(), 2u);
        // The stream under test is whichever of the two is not in the position slot.
        const VertexBuffer& stream = *mesh.vertex_buffers[mesh.vertex_buffers[0]->slot == gfx::Attrib::Position ? 1 : 0];
        frame();
        // Raw cases read back their own byte count, and float cases read 4 bytes per expected
        // float.
        const size_t size = c.floats.empty() ? c.bytes.size() : c.floats.size() * 4;
        const std::vector<uint8_t> held = read_back(gfx::get_internal(stream.handles->static_handle), size);
        if (c.floats.empty()) {
            EXPECT_EQ(held, c.bytes);
            continue;
        }
        std::vector<float> values(c.floats.size());
        std::memcpy(values.data(), held.data(), size);
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.floats[i], 1e-6f) << i;
    }
}

// A 16-bit joint index past 255 names its own joint: joint 256 here sits on a node moved by
// (10, 0, 0), so the skinned box moves with it.
TEST_F(GltfDrawTest, SixteenBitJointsBoxTheirOwnJoint) {
    GltfWriter file;
    const int p = file.floats(k_triangle, "VEC3", 3);
    std::vector<uint8_t> joints;
    // Each vertex's joints are four unsigned shorts. The bytes 0, 1 make the first joint 0x0100 =
    // 256, and the rest are 0.
    for (int v = 0; v < 3; ++v) joints.insert(joints.end(), {0, 1, 0, 0, 0, 0, 0, 0});
    const int j = file.bytes(joints, 5123, 3, "VEC4");
    // Each vertex puts its full weight on its first joint.
    const int w = file.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    // Joint entries 0 to 255 all name node 0, and entry 256 names node 1, "far". An index cut to 8
    // bits would read 0 and leave the box at the origin.
    std::vector<std::string> list(256, "0");
    list.push_back("1");
    file.skins = {"{\"joints\":[" + join(list) + "]}"};
    // The skin gives no inverseBindMatrices. Joint 256's node, "far", is moved by (10, 0, 0).
    file.nodes = {R"({"name":"root","mesh":0,"skin":0,"children":[1]})", R"({"name":"far","translation":[10,0,0]})"};
    file.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                          ",\"JOINTS_0\":" + std::to_string(j) + ",\"WEIGHTS_0\":" + std::to_string(w) + "}}]}");
    load(file.write(folder, "", "joints"));
    ASSERT_NE(component(), nullptr);
    const AABB box = component()->meshes.at(0).model->get_bounds();
    // The triangle spans (0,0,0) to (1,1,0), so moved with its joint it spans (10,0,0) to
    // (11,1,0).
    EXPECT_EQ(box.get_min(), glm::vec3(10, 0, 0));
    EXPECT_EQ(box.get_max(), glm::vec3(11, 1, 0));
}

TEST_F(GltfDrawTest, WithoutTangentsNormalMappingIsOff) {
    // The template asks for normal mapping. It stays on only when the primitive has a TANGENT
    // stream.
    description._material->defines[HashedName("NYXA_NORMAL_MAPPING")] = HashedName("NYXA_ENABLED");
    for (bool tangents : {true, false}) {
        SCOPED_TRACE(tangents);
        GltfWriter file;
        const int p = file.floats(k_triangle, "VEC3", 3);
        // The tangent accessor is written in both passes, but only the first pass names it in the
        // primitive.
        const int t = file.floats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, "VEC4", 4);
        file.nodes = {R"({"mesh":0})"};
        file.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                              (tangents ? ",\"TANGENT\":" + std::to_string(t) : std::string()) + "}}]}");
        load(file.write(folder, "", "t"));
        ASSERT_NE(component(), nullptr);
        const NyxaMaterial& material = *component()->meshes.at(0).primitives.at(0)->material;
        EXPECT_EQ(material.defines.at(HashedName("NYXA_NORMAL_MAPPING")),
                  HashedName(tangents ? "NYXA_ENABLED" : "NYXA_DISABLED"));
    }
}

// A bar from x = -1 to 1, its left half on joint 0 ("upper") and its right end on joint 1
// ("lower", pivoting at the origin): turning the lower joint 90 degrees about z stands the right
// half up.
TEST_F(GltfDrawTest, TwoJointBarBends) {
    GltfWriter file;
    // Vertices 0 to 2 run along y = -0.1 at x = -1, 0 and 1, and vertices 3 to 5 along y = 0.1.
    const int p = file.floats({-1, -0.1f, 0, 0, -0.1f, 0, 1, -0.1f, 0, -1, 0.1f, 0, 0, 0.1f, 0, 1, 0.1f, 0}, "VEC3", 3);
    // Four bytes per vertex. Only vertices 2 and 5, the right end, take joint 1; all others take
    // joint 0.
    const int j = file.bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 5121, 6, "VEC4");
    std::vector<float> weights;
    for (int v = 0; v < 6; ++v) weights.insert(weights.end(), {1, 0, 0, 0});
    const int w = file.floats(weights, "VEC4", 4);
    // Two quads, x from -1 to 0 and from 0 to 1, each drawn as two triangles.
    const int list = file.indices({0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5}, 5123);
    std::vector<float> identity;
    // Two identity inverse bind matrices, so the joints bind at their own node origins.
    for (int k = 0; k < 2; ++k) identity.insert(identity.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const int bind = file.floats(identity, "MAT4", 16);
    // Node 0 holds the mesh and skin. "upper" (node 1) is joint 0, and its child "lower" (node 2)
    // is joint 1.
    file.nodes = {R"({"name":"bar","mesh":0,"skin":0,"children":[1]})", R"({"name":"upper","children":[2]})",
                  R"({"name":"lower"})"};
    file.skins = {"{\"joints\":[1,2],\"inverseBindMatrices\":" + std::to_string(bind) + "}"};
    file.meshes.push_back("{\"name\":\"bar\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
                          ",\"JOINTS_0\":" + std::to_string(j) + ",\"WEIGHTS_0\":" + std::to_string(w) +
                          "},\"indices\":" + std::to_string(list) + "}]}");
    load(file.write(folder, "", "bar"));
    ASSERT_NE(component(), nullptr);
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2));
    const std::vector<uint8_t> straight = draw(placed);
    // Straight, the bar lights pixels right of the centre and none above it.
    EXPECT_TRUE(lit(straight, 44, 32));
    EXPECT_FALSE(lit(straight, 32, 44));
    // A 90 degree turn about z takes the right end (1, ±0.1) to (∓0.1, 1), standing that half
    // upright.
    component()->set_node_matrix("lower", glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)));
    // The pose is marked changed after the matrix is set and before the next draw.
    component()->mark_pose_dirty();
    const std::vector<uint8_t> bent = draw(placed);
    EXPECT_FALSE(lit(bent, 44, 32));
    EXPECT_TRUE(lit(bent, 32, 44));
    EXPECT_TRUE(lit(bent, 20, 32)) << "the upper half stays";
    // The box follows the joints.
    EXPECT_NEAR(component()->get_bounds().center.y + component()->get_bounds().half_extents.y, 1.0f, 1e-5f);
}

// Twelve targets are more than nine, so the feedback form is expected.
TEST_F(GltfDrawTest, TwelveTargetsByFeedbackMoveVerticesByTheirWeightedSum) {
    GltfWriter file;
    morphing_triangle(file, 12);
    load(file.write(folder, "", "face"));
    ASSERT_NE(component(), nullptr);
    NyxaMesh& mesh = *component()->meshes.at(0).primitives.at(0);
    ASSERT_TRUE(mesh.morph_gpu.feedback);
    std::vector<float> expected = k_triangle;
    for (size_t i = 0; i < 12; ++i) {
        // Weight i is 0.05 * (i + 1). For example, vertex 0 takes targets 0, 3, 6 and 9, so its x
        // becomes 0.05 * 0.01 + 0.2 * 0.04 + 0.35 * 0.07 + 0.5 * 0.1 = 0.083.
        mesh.morph_weights[i] = 0.05f * float(i + 1);
        for (int c = 0; c < 3; ++c) expected[(i % 3) * 3 + size_t(c)] += mesh.morph_weights[i] * float(i + 1) / 100.0f;
    }
    // The draw runs the feedback blend, and the drawn buffer is read back afterwards.
    draw(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2)));
    const std::vector<float> morphed = read_floats(*mesh.vertex_buffers.at(0), 9);
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(morphed[i], expected[i], 1e-5f) << i;
}

}  // namespace
}  // namespace ae::test

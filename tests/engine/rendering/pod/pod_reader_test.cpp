// The model reader over files built byte by byte: what each block becomes, and which files fail.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <ostream>

#include "engine/rendering/pod/file_stream.h"
#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/rendering/pod/pod_reader_lite.h"
#include "pod_file_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

using pvr::assets::PODModel;

// Wraps the bytes in a memory stream and returns null when the read fails.
std::shared_ptr<PODModel> read_pod(const std::vector<uint8_t>& bytes) {
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(bytes.data(), bytes.size()));
    return reader.read_asset();
}

// A scene of one mesh block `mesh` under one node, with the version block.
std::vector<uint8_t> one_mesh_file(const std::function<void(PodBytes&)>& mesh) {
    PodBytes pod;
    // The version block comes first, then the scene block 1001, whose count words declare one each
    // of the records the reader later checks against the blocks it finds.
    pod.version().open(1001).word(2004, 1).word(2005, 1).word(2006, 1);
    // The caller's sub-blocks go between the mesh block's opening and closing tags, so a bad
    // sub-block fails inside one mesh.
    pod.open(2012);
    mesh(pod);
    pod.close(2012);
    // One node pointing at mesh 0 makes the file complete except for whatever the mesh callback
    // writes.
    pod_node(pod, 0, "mesh");
    return pod.close(1001).bytes();
}

// A scene of one triangle mesh and one node whose sub-blocks `node` writes.
std::vector<uint8_t> one_node_file(const std::function<void(PodBytes&)>& node) {
    PodBytes pod;
    pod.version().open(1001).word(2004, 1).word(2005, 1).word(2006, 1);
    // A valid triangle mesh comes first, so any failure or value under test comes from the node
    // sub-blocks alone.
    pod_triangle_mesh(pod);
    pod.open(2013).word(5000, 0);
    node(pod);
    pod.close(2013);
    return pod.close(1001).bytes();
}

// One table row: a name for listings, a builder for the file's bytes, and either a check of the
// read model or the text the single failure line must contain.
struct ReaderCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    // Null when the read must fail.
    std::function<void(const PODModel&)> check;
    const char* log = nullptr;  // a line the failure logs
};

// Turns a braced list into a float vector, because EXPECT_EQ cannot take a braced list directly.
std::vector<float> key(const std::vector<float>& keys) { return keys; }

// Each row runs through the parameterised test below. A row with no check must fail and log
// exactly one line.
const ReaderCase k_reader_cases[] = {
    {"minimal file", minimal_pod_file,
     [](const PODModel& model) {
         ASSERT_EQ(model.meshes.size(), 1u);
         ASSERT_EQ(model.nodes.size(), 1u);
         EXPECT_EQ(model.nodes[0].name.str(), "triangle");
         const auto& mesh = model.meshes[0];
         EXPECT_EQ(mesh.num_vertices, 3u);
         EXPECT_EQ(mesh.num_faces, 1u);
         EXPECT_TRUE(mesh.is_indexed);
         EXPECT_EQ(mesh.primitive_type, 4u);
         ASSERT_EQ(mesh.get_data_blocks().size(), 1u);
         // Three vertices at a 12-byte stride, three floats each, make 36 bytes.
         EXPECT_EQ(mesh.get_data_blocks()[0].bytes.size(), 36u);
         EXPECT_EQ(mesh.get_data_blocks()[0].stride, 12u);
         ASSERT_NE(mesh.find_vertex_attribute("POSITION"), nullptr);
     }},
    {"second mesh block",
     [] {
         PodBytes pod;
         pod.version().open(1001).word(2004, 1).word(2005, 1).word(2006, 1);
         pod_triangle_mesh(pod);
         // A second mesh block under a declared count of one is refused.
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "triangle");
         return pod.close(1001).bytes();
     },
     nullptr, "more mesh blocks"},
    {"declared node missing",
     [] {
         PodBytes pod;
         // The header declares two node records, but only one node block follows.
         pod.version().open(1001).word(2004, 1).word(2005, 2).word(2006, 1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "triangle");
         return pod.close(1001).bytes();
     },
     nullptr, "declares 2 node records and holds 1"},
    {"no version block",
     [] {
         std::vector<uint8_t> bytes = minimal_pod_file();
         // Drops the leading version block, 8 bytes of header plus 11 of content, and the scene
         // still reads.
         bytes.erase(bytes.begin(), bytes.begin() + 8 + 11);
         return bytes;
     },
     [](const PODModel& model) { EXPECT_EQ(model.meshes.size(), 1u); }},
    {"version of length 10",
     [] {
         PodBytes pod;
         // The version text here is ten bytes long, where the minimal file's version text has
         // eleven.
         pod.block(1000, {'A', 'B', '.', 'P', 'O', 'D', '.', '2', '.', '0'});
         const std::vector<uint8_t> rest = minimal_pod_file();
         // Skips the minimal file's own 19-byte version block and appends the rest after the short
         // one.
         return pod.raw(rest.data() + 19, rest.size() - 19).bytes();
     },
     nullptr, "not of version"},
    {"other top-level blocks skipped, nothing read after the scene",
     [] {
         PodBytes pod;
         // An unknown top-level block is stepped over by its length.
         pod.block(77, {1, 2, 3, 4, 5});
         const std::vector<uint8_t> rest = minimal_pod_file();
         pod.raw(rest.data(), rest.size());
         // Trailing headers after a complete scene, the last claiming 400 bytes that are not
         // there, still leave a model, so reading stops once the scene is done.
         return pod.header(1001, 0).header(2004, 400).bytes();
     },
     [](const PODModel& model) { EXPECT_EQ(model.meshes.size(), 1u); }},
    {"cameras skipped",
     [] {
         PodBytes pod;
         // A camera count and a camera block with its own sub-block are skipped without affecting
         // the node read.
         pod.version().open(1001).word(2002, 1).open(2010).floats(8000, {1, 2}).close(2010);
         pod.word(2004, 1).word(2005, 1).word(2006, 1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "triangle");
         return pod.close(1001).bytes();
     },
     [](const PODModel& model) { EXPECT_EQ(model.nodes.size(), 1u); }},
    {"data type 16",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 1);
             // Data type 16 has an element width above 4 bytes, which fails the read with the
             // message checked below.
             pod_attribute(pod, 6006, 16, 3, 6, {0, 0, 0, 0, 0, 0});
         });
     },
     nullptr, "Unknown error reading POD file - data type width >4"},
    {"32-bit faces",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 4);
             // Index type 17 stores each index in four bytes.
             pod_faces(pod, 17, {0, 1, 2, 1, 2, 3});
         });
     },
     [](const PODModel& model) {
         const auto& mesh = model.meshes[0];
         EXPECT_EQ(mesh.get_face_index_type(), 17u);
         EXPECT_EQ(mesh.num_faces, 2u);  // (24 / 4) / 3
         // Index 5 is the last index of the second face, which shows the 4-byte stride is read
         // correctly.
         EXPECT_EQ(mesh.get_index(5), 3u);
     }},
    {"face type 5 read as 16-bit",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 3);
             // Face type 5 is stored on the mesh as type 3 and read two bytes per index.
             pod_faces(pod, 5, {0, 1, 2, 2, 1, 0});
         });
     },
     [](const PODModel& model) {
         EXPECT_EQ(model.meshes[0].get_face_index_type(), 3u);
         EXPECT_EQ(model.meshes[0].num_faces, 2u);  // (12 / 2) / 3
     }},
    {"attribute of no components",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 0);
             // An attribute with zero components is dropped without failing the read.
             pod_attribute(pod, 6007, 1, 0, 12, {});
         });
     },
     [](const PODModel& model) { EXPECT_TRUE(model.meshes[0].get_vertex_attributes().empty()); }},
    {"two POSITION blocks",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 1);
             pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({0, 0, 0}));
             // A second POSITION block for the same mesh fails the read.
             pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({0, 0, 0}));
         });
     },
     nullptr, "second POSITION"},
    {"interleaved attributes share one block",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             // 40 bytes of interleaved data hold two vertices at the 20-byte stride declared
             // below.
             pod.word(6000, 2).block(6014, std::vector<uint8_t>(40, 0));
             // Position has three components at offset 0, and UVs follow at offsets 12 and 16
             // within the same stride.
             pod.open(6006).word(9000, 1).word(9001, 3).word(9002, 20).word(9003, 0).close(6006);
             pod.open(6010).word(9000, 1).word(9001, 2).word(9002, 20).word(9003, 12).close(6010);
             // A UV with no components is skipped but still takes the UV1 name, so the next UV
             // becomes UV2.
             pod.open(6010).word(9000, 1).word(9001, 0).word(9002, 20).close(6010);
             pod.open(6010).word(9000, 3).word(9001, 2).word(9002, 20).word(9003, 16).close(6010);
         });
     },
     [](const PODModel& model) {
         const auto& mesh = model.meshes[0];
         ASSERT_EQ(mesh.get_data_blocks().size(), 1u);
         EXPECT_EQ(mesh.get_data_blocks()[0].stride, 20u);
         ASSERT_EQ(mesh.get_vertex_attributes().size(), 3u);
         EXPECT_EQ(mesh.find_vertex_attribute("UV0")->offset, 12u);
         EXPECT_EQ(mesh.find_vertex_attribute("UV1"), nullptr);  // numbered, though it added nothing
         EXPECT_EQ(mesh.find_vertex_attribute("UV2")->offset, 16u);
         // No face block was written, so the mesh is not indexed.
         EXPECT_FALSE(mesh.is_indexed);
     }},
    {"separate attributes get a block each",
     [] {
         return one_mesh_file([](PodBytes& pod) {
             pod.word(6000, 1);
             pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({1, 2, 3}));
             // Block 6013 is stored as BONEWEIGHT, and its presence marks the mesh skinned.
             pod_attribute(pod, 6013, 1, 1, 4, pod_float_bytes({1}));
         });
     },
     [](const PODModel& model) {
         const auto& mesh = model.meshes[0];
         ASSERT_EQ(mesh.get_data_blocks().size(), 2u);
         EXPECT_EQ(mesh.find_vertex_attribute("BONEWEIGHT")->data_block, 1u);
         EXPECT_TRUE(mesh.is_skinned);
         float y;
         // The second float of position block 0 sits at byte 4.
         std::memcpy(&y, mesh.get_data_blocks()[0].bytes.data() + 4, 4);
         EXPECT_EQ(y, 2.0f);
     }},
    {"lone static position",
     [] { return one_node_file([](PodBytes& pod) { pod.floats(5004, {1, 2, 3}); }); },
     [](const PODModel& model) {
         const auto& a = model.nodes[0].animation;
         EXPECT_EQ(a.positions, key({1, 2, 3}));
         // Without rotation keys the node keeps four zero floats, not the unit quaternion.
         EXPECT_EQ(a.rotations, key({0, 0, 0, 0}));
         // The default scale key is seven floats, of which the first three are 1.
         EXPECT_EQ(a.scales, key({1, 1, 1, 0, 0, 0, 0}));
         const glm::mat4 identity(1.0f);
         EXPECT_EQ(a.matrices, std::vector<float>(glm::value_ptr(identity), glm::value_ptr(identity) + 16));
         EXPECT_EQ(a.flags, 0u);
         // One key of each kind gives one frame and no animation flags.
         EXPECT_EQ(a.num_frames, 1u);
     }},
    {"static position under position keys",
     [] {
         // The keyed block replaces the static position. Six floats are two keys, so there are two
         // frames and the position flag is set.
         return one_node_file([](PodBytes& pod) { pod.floats(5004, {1, 2, 3}).floats(5007, {4, 5, 6, 7, 8, 9}); });
     },
     [](const PODModel& model) {
         const auto& a = model.nodes[0].animation;
         EXPECT_EQ(a.positions, key({4, 5, 6, 7, 8, 9}));
         EXPECT_EQ(a.flags, 1u);
         EXPECT_EQ(a.num_frames, 2u);
     }},
    {"key array length not a multiple of 4",
     [] {
         return one_node_file([](PodBytes& pod) {
             std::vector<uint8_t> keys = pod_float_bytes({4, 5, 6});
             // Two stray bytes after three whole floats are dropped, and reading goes on to the
             // name block that follows.
             keys.insert(keys.end(), {0xee, 0xee});
             pod.block(5007, keys).text(5001, "after");
         });
     },
     [](const PODModel& model) {
         EXPECT_EQ(model.nodes[0].animation.positions, key({4, 5, 6}));
         EXPECT_EQ(model.nodes[0].name.str(), "after");
     }},
    {"materials, textures and lights",
     [] {
         PodBytes pod;
         // The header declares two nodes, and one each of the other records.
         pod.version().open(1001).word(2004, 1).word(2005, 2).word(2006, 1).word(2007, 1).word(2008, 1).word(2003, 1);
         // Clear colour, frame rate and unit scale are scene-level blocks.
         pod.floats(2000, {0.5f, 0.25f, 1}).word(2017, 24).floats(2019, {2});
         pod_triangle_mesh(pod);
         // The last argument gives the triangle node material 0, and the lamp node below points at
         // no object.
         pod_node(pod, 0, "triangle", -1, 0);
         pod_node(pod, -1, "lamp");
         pod.open(2014).text(4000, "skin.png").close(2014);
         pod.open(2015).text(3000, "skin").word(3001, 0).floats(3002, {0.5f}).floats(3004, {0.1f, 0.2f, 0.3f});
         // Only the RGB blend operation is written; the alpha operation keeps the default checked
         // below.
         pod.word(3022, 0x800a).floats(3024, {1, 2, 3, 4}).close(2015);
         // The light's falloff angle is written, while its constant attenuation comes from the
         // reader's default.
         pod.open(2011).word(7000, 1).floats(7001, {0.5f, 0.5f, 0.5f}).floats(7006, {1}).close(2011);
         return pod.close(1001).bytes();
     },
     [](const PODModel& model) {
         EXPECT_EQ(model.clear_colour, glm::vec3(0.5f, 0.25f, 1));
         EXPECT_EQ(model.fps, 24u);
         EXPECT_EQ(model.units, 2.0f);
         ASSERT_EQ(model.textures.size(), 1u);
         EXPECT_EQ(model.textures[0].str(), "skin.png");
         const auto& material = model.materials.at(0);
         EXPECT_EQ(material.name, pvr::HashedString("skin"));
         EXPECT_EQ(material.diffuse_texture, 0);
         EXPECT_EQ(material.ambient_texture, -1);
         EXPECT_EQ(material.opacity, 0.5f);
         EXPECT_EQ(material.diffuse, glm::vec3(0.1f, 0.2f, 0.3f));
         EXPECT_EQ(material.blend_op_rgb, 0x800au);
         EXPECT_EQ(material.blend_op_alpha, 0x8006u);
         EXPECT_EQ(material.blend_colour, glm::vec4(1, 2, 3, 4));
         ASSERT_EQ(model.lights.size(), 1u);
         EXPECT_EQ(model.num_light_nodes, 1u);
         EXPECT_EQ(model.lights[0].target_index, 1);
         EXPECT_EQ(model.lights[0].falloff_angle, 1.0f);
         EXPECT_EQ(model.lights[0].constant_attenuation, 1.0f);
     }},
};

// Names the case in test listings, which would otherwise show the record's bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// Fixture type that lets each ReaderCase row run as its own named test.
class PodReaderCase : public testing::TestWithParam<ReaderCase> {};

// A row with a check must read with an empty log. A row without one must give null and exactly one
// log line containing the row's text.
TEST_P(PodReaderCase, ReadsOrFailsWithOneLine) {
    const ReaderCase& c = GetParam();
    LogCapture log;
    const std::shared_ptr<PODModel> model = read_pod(c.file());
    if (c.check) {
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
        c.check(*model);
    } else {
        EXPECT_EQ(model, nullptr) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains(c.log)) << log.lines()[0].text;
    }
}

// Test names come from each row's name passed through pod_case_name.
INSTANTIATE_TEST_SUITE_P(Files, PodReaderCase, testing::ValuesIn(k_reader_cases),
                         [](const auto& info) { return pod_case_name(info.param.name); });

// Every prefix of the animated file, from empty up to one byte short, must fail with exactly one
// logged line and must return rather than loop.
TEST(PodReader, EveryTruncationFailsWithoutLooping) {
    const std::vector<uint8_t> whole = animated_pod_file();
    ASSERT_NE(read_pod(whole), nullptr);
    for (size_t size = 0; size < whole.size(); ++size) {
        LogCapture log;
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(size));
        EXPECT_EQ(read_pod(part), nullptr) << size;
        EXPECT_EQ(log.lines().size(), 1u) << size;
    }
}

TEST(PodReader, CancelByteStopsTheRead) {
    const std::vector<uint8_t> bytes = minimal_pod_file();
    // The global cancel flag is checked during the read, so setting it makes a valid file fail.
    g_model_load_cancelled.store(true);
    // The cancel line is logged at info level, so that level is enabled for the capture to see it.
    enable_log_levels({LEVEL_INFO});
    LogCapture log;
    EXPECT_EQ(read_pod(bytes), nullptr);
    EXPECT_TRUE(log.contains("cancelled"));
    // The flag is cleared before the last read, so the same bytes succeed and later tests run with
    // it off.
    g_model_load_cancelled.store(false);
    EXPECT_NE(read_pod(bytes), nullptr);
}

TEST(PodReader, ReadsFromAFileAndRecognisesIt) {
    TempDir dir;
    const std::vector<uint8_t> bytes = minimal_pod_file();
    const std::string path = dir.write_file("m.pod", std::string(bytes.begin(), bytes.end()));
    // The file stream is opened by the reader itself, and the read matches the in-memory result.
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::FileStream>(path, "rb"));
    const std::shared_ptr<PODModel> model = reader.read_asset();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nodes[0].name.str(), "triangle");

    pvr::FileStream stream(path, "rb");
    // Recognition needs an open stream, so it fails before open.
    EXPECT_FALSE(reader.is_supported_file(stream));  // not open
    ASSERT_TRUE(stream.open());
    EXPECT_TRUE(reader.is_supported_file(stream));
    pvr::FileStream missing(dir.path() + "/none.pod", "rb");
    EXPECT_FALSE(missing.open());
    // A missing file makes read_asset return null instead of throwing.
    EXPECT_EQ(pvr::assets::PODReaderLite(std::make_unique<pvr::FileStream>(dir.path() + "/none.pod", "rb")).read_asset(),
              nullptr);
}

TEST(PodStreams, MemoryStreamReadsAndSeeksInsideItsBytes) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    pvr::MemoryStream stream(bytes, sizeof(bytes));
    uint8_t out[4] = {};
    size_t read = 0;
    EXPECT_FALSE(stream.read(1, 1, out, read));  // not open
    ASSERT_TRUE(stream.open());
    // Two elements of two bytes each copy bytes 1 to 4, so out[3] is 4 and the position moves to
    // 4.
    EXPECT_TRUE(stream.read(2, 2, out, read));
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(out[3], 4);
    // With two bytes left, a four-byte element cannot be read whole, so the call fails and reports
    // zero elements.
    EXPECT_FALSE(stream.read(4, 1, out, read));  // two bytes left: no whole element
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(stream.seek(-1, pvr::Stream::from_end));
    EXPECT_EQ(stream.get_position(), 5u);
    // From position 5, a step of 2 would land past the six bytes. Both bad seeks are refused and
    // the position stays at 5.
    EXPECT_FALSE(stream.seek(2, pvr::Stream::from_current));
    EXPECT_FALSE(stream.seek(-7, pvr::Stream::from_end));
    EXPECT_EQ(stream.get_position(), 5u);
    EXPECT_TRUE(stream.seek(0, pvr::Stream::from_start));
    EXPECT_EQ(stream.get_size(), 6u);
    // A memory stream refuses writes.
    EXPECT_FALSE(stream.write(1, 1, bytes, read));
}

TEST(PodStreams, FileStreamModes) {
    TempDir dir;
    const std::string path = dir.write_file("f.bin", "abcdef");
    pvr::FileStream reading(path, "rb");
    EXPECT_TRUE(reading.is_readable());
    EXPECT_FALSE(reading.is_writable());
    // A closed stream accepts a seek only to offset 0 and reports size 0.
    EXPECT_TRUE(reading.seek(0, pvr::Stream::from_start));  // closed: only offset 0
    EXPECT_FALSE(reading.seek(3, pvr::Stream::from_start));
    EXPECT_EQ(reading.get_size(), 0u);
    ASSERT_TRUE(reading.open());
    EXPECT_EQ(reading.get_size(), 6u);
    char out[4] = {};
    size_t read = 0;
    EXPECT_TRUE(reading.seek(2, pvr::Stream::from_start));
    // Seeking to 2 and reading three one-byte elements gives "cde" and leaves the position at 5.
    EXPECT_TRUE(reading.read(1, 3, out, read));
    EXPECT_EQ(std::string(out, 3), "cde");
    EXPECT_EQ(reading.get_position(), 5u);
    // Unlike the memory stream, a short read here fails but still reports the one byte it copied.
    EXPECT_FALSE(reading.read(1, 3, out, read));  // one byte left
    EXPECT_EQ(read, 1u);
    EXPECT_FALSE(reading.write(1, 1, "x", read));
    // Opening again while already open rewinds to the start.
    EXPECT_TRUE(reading.open());  // already open: back to the start
    EXPECT_EQ(reading.get_position(), 0u);
    EXPECT_TRUE(pvr::FileStream(path, "r+b").is_writable());
    // An empty path or an empty mode both make open fail.
    EXPECT_FALSE(pvr::FileStream("", "rb").open());
    EXPECT_FALSE(pvr::FileStream(path, "").open());
}

}  // namespace
}  // namespace ae::test

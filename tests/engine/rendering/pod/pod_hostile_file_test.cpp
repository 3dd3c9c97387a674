// Files built to hurt: each is refused before anything is allocated from its numbers or any index is
// followed, with one log line, and the sanitizers see no access outside a buffer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "engine/rendering/pod/memory_stream.h"
#include "engine/rendering/pod/pod_reader_lite.h"
#include "pod_file_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// One case: a function that builds the file when the test runs, and the text its single log line
// must contain.
struct HostileCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    const char* log;
};

// The scene head of one triangle mesh and `nodes` nodes, the first a mesh node.
PodBytes scene_head(uint32_t nodes, uint32_t materials = 0) {
    PodBytes pod;
    // Callers append the mesh and node blocks and close 1001 themselves; they may also add count
    // words after these.
    pod.version().open(1001).word(2004, 1).word(2005, nodes).word(2006, 1).word(2008, materials);
    return pod;
}

// Apart from the one number or index each case is named for, every file is well formed, so the
// single log line must name that number.
const HostileCase k_hostile_cases[] = {
    {"mesh count of 2^31 in 100 bytes",
     [] {
         PodBytes pod;
         pod.version().open(1001).word(2004, 0x80000000u);
         std::vector<uint8_t> bytes = pod.bytes();
         // The zero padding leaves far fewer bytes than 2^31 mesh records would need; the expected
         // line shows the count is read in full.
         bytes.resize(100, 0);
         return bytes;
     },
     "declares 2147483648 mesh records"},
    {"node count past the bytes",
     [] { return scene_head(1000).bytes(); }, "declares 1000 node records"},
    {"block length past the file",
     [] {
         PodBytes pod;
         // The header claims 0xfffffff0 bytes, but only four follow and no close comes after them.
         pod.version().open(1001).header(2018, 0xfffffff0u).raw("abcd", 4);
         return pod.bytes();
     },
     "truncated"},
    {"parent cycle",
     [] {
         PodBytes pod = scene_head(3);
         pod_triangle_mesh(pod);
         // a's parent is b, b's parent is c, and c's parent is b again, so b and c form a loop
         // that a leads into.
         pod_node(pod, 0, "a", 1);
         pod_node(pod, -1, "b", 2);
         pod_node(pod, -1, "c", 1);
         return pod.close(1001).bytes();
     },
     "is its own ancestor"},
    {"node its own parent",
     [] {
         PodBytes pod = scene_head(1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a", 0);
         return pod.close(1001).bytes();
     },
     "is its own ancestor"},
    {"parent past the nodes",
     [] {
         PodBytes pod = scene_head(1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a", 5);
         return pod.close(1001).bytes();
     },
     "has parent 5 of 1 nodes"},
    {"mesh node past the meshes",
     [] {
         PodBytes pod = scene_head(1);
         pod_triangle_mesh(pod);
         pod_node(pod, 3, "a");
         return pod.close(1001).bytes();
     },
     "has mesh 3 of 1"},
    {"more mesh nodes than nodes",
     [] {
         PodBytes pod = scene_head(1);
         // This is a second 2006 word after the one scene_head wrote; the expected line names 4,
         // so the later word is the one read.
         pod.word(2006, 4);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "declares 4 mesh nodes of 1 nodes"},
    {"material index past the list",
     [] {
         PodBytes pod = scene_head(1, 1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a", -1, 1);
         pod.open(2015).text(3000, "m").close(2015);
         return pod.close(1001).bytes();
     },
     "has material 1 of 1"},
    {"texture index past the list",
     [] {
         PodBytes pod = scene_head(1, 1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a", -1, 0);
         // The material has only a texture index of 0, and the file holds no texture blocks.
         pod.open(2015).word(3012, 0).close(2015);
         return pod.close(1001).bytes();
     },
     "has texture 0 of 0"},
    {"light target past the nodes",
     [] {
         PodBytes pod = scene_head(1);
         pod.word(2003, 1);
         pod_triangle_mesh(pod);
         pod_node(pod, 0, "a");
         pod.open(2011).word(7000, 9).close(2011);
         return pod.close(1001).bytes();
     },
     "targets node 9 of 1"},
    {"face index past the vertices",
     [] {
         PodBytes pod = scene_head(1);
         pod.open(2012).word(6000, 3);
         // Index 3 over three vertices, whose valid indices are 0 to 2.
         pod_faces(pod, 3, {0, 1, 3});
         pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({0, 0, 0, 1, 0, 0, 0, 1, 0}));
         pod.close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "face index 3 of 3 vertices"},
    {"short data block",
     [] {
         PodBytes pod = scene_head(1);
         // Four vertices are declared, but the data holds only three positions of 12 bytes.
         pod.open(2012).word(6000, 4);
         pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({0, 0, 0, 1, 0, 0, 0, 1, 0}));
         pod.close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "holds 36 bytes, under 4 vertices of 12"},
    {"attribute past the stride",
     [] {
         PodBytes pod = scene_head(1);
         pod.open(2012).word(6000, 1).block(6014, std::vector<uint8_t>(16, 0));
         // An offset of 8 plus three floats (12 bytes) ends at byte 20 of a 16-byte vertex.
         pod.open(6006).word(9000, 1).word(9001, 3).word(9002, 16).word(9003, 8).close(6006);
         pod.close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "attribute POSITION lies past its vertex"},
    {"attribute without data",
     [] {
         PodBytes pod = scene_head(1);
         pod.open(2012).word(6000, 0).open(6007).word(9000, 1).word(9001, 3).close(6007).close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "attribute NORMAL has no data"},
    {"bone node out of range",
     [] {
         PodBytes pod = scene_head(1);
         // The bone list {0, 7} names node 7 when the file has a single node.
         pod.open(2012).word(6001, 1).words(6015, {0, 7}).words(6016, {2}).words(6017, {0}).word(6018, 2).close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "bone node 7 of 1 nodes"},
    {"bone batch lists of unequal length",
     [] {
         PodBytes pod = scene_head(1);
         // Two bone counts but only one face offset.
         pod.open(2012).words(6015, {0, 0}).words(6016, {1, 1}).words(6017, {0}).word(6018, 1).close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "2 bone counts and 1 batch offsets"},
    {"bone batch past its list",
     [] {
         PodBytes pod = scene_head(1);
         // The batch's count of 3 runs past a bone list of one entry.
         pod.open(2012).words(6015, {0}).words(6016, {3}).words(6017, {0}).word(6018, 3).close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "past its bone list"},
    {"batch faces past the mesh",
     [] {
         PodBytes pod = scene_head(1);
         // The second batch starts at face 5, in a mesh that has no faces.
         pod.open(2012).words(6015, {0, 0}).words(6016, {1, 1}).words(6017, {0, 5}).word(6018, 1).close(2012);
         pod_node(pod, 0, "a");
         return pod.close(1001).bytes();
     },
     "faces out of order"},
    {"key index past the keys",
     [] {
         PodBytes pod = scene_head(1);
         pod_triangle_mesh(pod);
         // Key index 4 is checked against the six position floats.
         pod.open(2013).word(5000, 0).floats(5007, {0, 0, 0, 1, 1, 1}).words(5013, {0, 4}).word(5012, 1).close(2013);
         return pod.close(1001).bytes();
     },
     "key index 4 past its 6 floats"},
    {"rotation keys not whole",
     [] {
         PodBytes pod = scene_head(1);
         pod_triangle_mesh(pod);
         // Six rotation floats do not form whole keys of four.
         pod.open(2013).word(5000, 0).floats(5008, {0, 0, 0, 1, 1, 1}).close(2013);
         return pod.close(1001).bytes();
     },
     "key array of 6 floats, not keys of 4"},
    {"value block too short",
     [] {
         PodBytes pod;
         // The block holds 4 bytes where the value needs 12.
         pod.version().open(1001).block(2000, {0, 0, 0, 0});
         return pod.bytes();
     },
     "block 2000 holds 4 bytes, its value needs 12"},
};

// Names the case in test listings, which would otherwise show the record's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class PodHostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(PodHostileFile, RefusedWithOneLine) {
    const HostileCase& c = GetParam();
    // The file is built before the capture starts, so only lines logged by the reader are counted.
    const std::vector<uint8_t> bytes = c.file();
    LogCapture log;
    pvr::assets::PODReaderLite reader(std::make_unique<pvr::MemoryStream>(bytes.data(), bytes.size()));
    EXPECT_EQ(reader.read_asset(), nullptr);
    // ASSERT stops the test before lines()[0] is read when no line was logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(c.log)) << log.lines()[0].text;
}

// Each case's name becomes the test name; gtest needs these to be unique, so two names that differ
// only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Files, PodHostileFile, testing::ValuesIn(k_hostile_cases),
                         [](const auto& info) { return pod_case_name(info.param.name); });

}  // namespace
}  // namespace ae::test

/*
 * Checks packer::pack_database against a small set of sources written into a fresh TempDir: one
 * test rebuilds the expected database byte by byte with Bytes and compares it whole, the other
 * changes or removes fixture files per case and checks that packing fails with a message naming
 * the reason. Every case writes the full fixture first, so each differs from the passing sources
 * only in what the case names.
 */
#include "shader_packer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ae::test {
namespace {

// Two programs: "lit" with one group of two defines and sources that share an include (which
// includes itself), and "later", which draws nothing.
void write_fixture(const TempDir& dir, const std::string& programs_json = {}) {
    // An empty manifest argument selects this one; "lit" has one group of two defines, so 2
    // variants taking shaders 0 to 3, and "later" starts at 4.
    dir.write_file("programs.json", programs_json.empty() ? R"({
  "tag": "0x01020304",
  "programs": [
    {"name": "lit", "first": 0, "variants": 2, "groups": [{"group": "LIT_MODE", "defines": ["NYXA_DISABLED", "LIT_SOFT"]}]},
    {"name": "later", "first": 4, "variants": 1, "groups": []}
  ],
  "uniforms": [{"name": "u_a", "type": "mat4", "count": 2}],
  "samplers": [{"name": "s_a", "stage": 3}]
})" : programs_json);
    // Including itself tests the seen set: the second include of common.glsl is dropped, so its
    // define appears once in each expanded source.
    dir.write_file("common.glsl", "#include \"common.glsl\"\n#define COMMON 0.5\n");
    // The trailing comment stays in the packed text but is stripped before the varyings are
    // compared.
    dir.write_file("lit.vs",
                   "#include \"common.glsl\"\nin vec3 a_position;\nout vec2 v_uv; // varying\n"
                   "void main() { v_uv = vec2(COMMON); gl_Position = vec4(a_position, 1.0); }\n");
    dir.write_file("lit.fs",
                   "#include \"common.glsl\"\nprecision mediump float;\nin vec2 v_uv;\nout vec4 o;\n"
                   "void main() { o = vec4(v_uv, 0.0, 1.0); }\n");
    dir.write_file("later.vs", "in vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n");
    dir.write_file("later.fs", "precision mediump float;\nout vec4 o_color;\nvoid main() { discard; }\n");
}

class Bytes {
public:
    // Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
    Bytes& u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) _bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    Bytes& text(const std::string& text) {
        _bytes.insert(_bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A record of the file: the blob's size, then the blob.
    Bytes& blob(char kind, uint32_t hash, const std::string& code) {
        // The size counts what follows it: the 4 kind bytes, the 4-byte hash, two zero bytes, the
        // 4-byte code length, the code and its terminating zero; 10 bytes of code give 25.
        const uint32_t size = 4 + 4 + 2 + 4 + uint32_t(code.size()) + 1;
        u32(size).text({kind, 'S', 'H', '\5'}).u32(hash);
        _bytes.push_back(0);
        _bytes.push_back(0);
        u32(uint32_t(code.size())).text(code);
        _bytes.push_back(0);
        return *this;
    }
    const std::vector<uint8_t>& get() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

TEST(ShaderPacker, PacksTheFixtureIntoTheBytesWrittenByHand) {
    TempDir dir;
    write_fixture(dir);
    std::vector<uint8_t> packed;
    std::string error;
    ASSERT_TRUE(packer::pack_database(dir.path() + "/programs.json", dir.path(), packed, error)) << error;

    const std::string numbers = "#version 300 es\n#define NYXA_DISABLED 0\n#define NYXA_ENABLED 1\n#define LIT_SOFT 2\n";
    const std::string vs = "#define COMMON 0.5\nin vec3 a_position;\nout vec2 v_uv; // varying\n"
                           "void main() { v_uv = vec2(COMMON); gl_Position = vec4(a_position, 1.0); }\n";
    const std::string fs = "#define COMMON 0.5\nprecision mediump float;\nin vec2 v_uv;\nout vec4 o;\n"
                           "void main() { o = vec4(v_uv, 0.0, 1.0); }\n";
    const uint32_t lit_hash = 0xe6887784;  // FNV-1a of "vec2 v_uv;"
    // The FNV-1a offset basis, which is the hash of no bytes: "later" passes nothing between its
    // stages.
    const uint32_t empty_hash = 0x811c9dc5;
    Bytes expected;
    // After the tag come 6, the shaders of both programs (2 variants × 2 stages for "lit", 2 for
    // "later"), then 2 programs, 1 uniform and 1 sampler.
    expected.u32(0x01020304).u32(6).u32(2).u32(1).u32(1);
    // Variant 0 takes the group's first define and variant 1 its second; each variant writes its
    // vertex shader, then its fragment shader. LIT_SOFT is numbered 2 as the first define after
    // the two fixed ones.
    expected.blob('V', lit_hash, numbers + "#define LIT_MODE NYXA_DISABLED\n" + vs);
    expected.blob('F', lit_hash, numbers + "#define LIT_MODE NYXA_DISABLED\n" + fs);
    expected.blob('V', lit_hash, numbers + "#define LIT_MODE LIT_SOFT\n" + vs);
    expected.blob('F', lit_hash, numbers + "#define LIT_MODE LIT_SOFT\n" + fs);
    expected.blob('V', empty_hash, numbers + "in vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n");
    expected.blob('F', empty_hash,
                  numbers + "precision mediump float;\nout vec4 o_color;\nvoid main() { discard; }\n");
    // A program record gives its name's length, its first shader and group count, then the name's
    // bytes; a group gives its name's length, define count and name, then each define as length
    // and text. The variant count is not written.
    expected.u32(3).u32(0).u32(1).text("lit").u32(8).u32(2).text("LIT_MODE");
    expected.u32(13).text("NYXA_DISABLED").u32(8).text("LIT_SOFT");
    expected.u32(5).u32(4).u32(0).text("later");
    // Uniform u_a as name length, type 4 for mat4, count 2, then the name; the sampler as name
    // length, stage 3, then the name.
    expected.u32(3).u32(4).u32(2).text("u_a");
    expected.u32(3).u32(3).text("s_a");
    EXPECT_EQ(packed, expected.get());
}

TEST(ShaderPacker, FailsTheBuildOnSourcesThatCannotWork) {
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        const char* reason;
        std::vector<std::string> removed = {};  // files of the fixture taken away
    };
    // A varying of the same name but another type is reported like a missing one. The
    // 65536-character comment pushes each blob past the limit. "lit" takes 4 shaders, so a "later"
    // stated at 2 is refused, and one group of two defines cannot make 3 variants.
    const Case cases[] = {
        {"a fragment input without a vertex output", "lit.fs",
         "precision mediump float;\nin vec3 v_normal;\nout vec4 o;\nvoid main() { o = vec4(v_normal, 1.0); }\n",
         "fragment input vec3 v_normal has no vertex output"},
        {"an input of another type", "lit.fs",
         "precision mediump float;\nin vec3 v_uv;\nout vec4 o;\nvoid main() { o = vec4(v_uv, 1.0); }\n",
         "fragment input vec3 v_uv has no vertex output"},
        {"a blob of 64 KiB", "common.glsl", "#define COMMON 0.5\n// " + std::string(65536, 'x') + "\n",
         "where a database holds less than 64 KiB"},
        {"only a vertex shader", "later.vs", "void main() {}\n", "has only one of its .vs and .fs", {"later.fs"}},
        {"a program without sources", "common.glsl", "#define COMMON 0.5\n", "\"later\" has no .vs and .fs",
         {"later.vs", "later.fs"}},
        {"an include outside the folder", "common.glsl", "#include \"../elsewhere.glsl\"\n", "not a file of the shader folder"},
        {"a missing include", "common.glsl", "#include \"none.glsl\"\n", "cannot read"},
        {"a program that moves the next one's shaders", "programs.json",
         R"({"tag": "1", "programs": [{"name": "lit", "first": 0, "variants": 2, "groups": [{"group": "G", "defines": ["A", "B"]}]},
             {"name": "later", "first": 2, "variants": 1, "groups": []}], "uniforms": [], "samplers": []})",
         "starts at shader 2 where the programs before it end at 4"},
        {"a variant count its groups do not make", "programs.json",
         R"({"tag": "1", "programs": [{"name": "lit", "first": 0, "variants": 3, "groups": [{"group": "G", "defines": ["A", "B"]}]}],
             "uniforms": [], "samplers": []})",
         "states 3 variants where its groups make 2"},
        {"an unknown uniform type", "programs.json",
         R"({"tag": "1", "programs": [], "uniforms": [{"name": "u", "type": "vec3", "count": 1}], "samplers": []})",
         "type is vec4, mat3 or mat4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_fixture(dir);
        dir.write_file(c.file, c.content);
        // Removal comes after the write, so a case can both replace one file and take others away.
        for (const std::string& file : c.removed) std::remove((dir.path() + "/" + file).c_str());
        std::vector<uint8_t> packed;
        std::string error;
        EXPECT_FALSE(packer::pack_database(dir.path() + "/programs.json", dir.path(), packed, error));
        // A substring match, so only the reason has to appear in the message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ae::test

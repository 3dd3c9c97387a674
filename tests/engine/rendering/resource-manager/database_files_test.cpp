// Database files from outside: the reader checks the whole file before it makes anything, and a
// database destroys exactly what it still owns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/shader_database_format.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

constexpr const char* k_colour_vs = "#version 300 es\nin vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n";

// Builds a fragment source that writes one constant colour. The argument is pasted in as vec4's
// argument list, so it must be GLSL that vec4 accepts: "1.0, 0.0, 0.0, 1.0" gives opaque red, and
// a single "1.0" fills all four channels.
std::string fill_fs(const char* colour) {
    return std::string("#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = vec4(") + colour +
           "); }\n";
}

// Shader blobs and the file around them, kept together so the records' pointers stay valid.
struct FixtureFile {
    // Owned shader bytes. bytes() points the records at them again on every call, so a case may
    // edit or resize a blob before calling bytes().
    std::vector<std::vector<uint8_t>> blobs;
    ShaderDatabaseFile records;

    // Clearing first keeps a second call from appending a second copy of every shader record.
    std::vector<uint8_t> bytes() {
        records.shaders.clear();
        for (const auto& blob : blobs) records.shaders.push_back({blob.data(), uint32_t(blob.size())});
        return write_shader_database(records);
    }
};

// Two programs: "plain" (one variant) and "tinted" (a group of two defines), one uniform, one sampler.
FixtureFile two_programs() {
    FixtureFile file;
    file.records.tag = k_shader_database_tag;
    // Vertex and fragment blobs alternate, so colour i lands at indices 2i and 2i+1: red at 0–1,
    // green at 2–3, blue at 4–5.
    for (const char* colour : {"1.0, 0.0, 0.0, 1.0", "0.0, 1.0, 0.0, 1.0", "0.0, 0.0, 1.0, 1.0"}) {
        file.blobs.push_back(shader_blob('V', 7, k_colour_vs));
        file.blobs.push_back(shader_blob('F', 7, fill_fs(colour)));
    }
    // The second field is the index of the program's first shader, and each define variant takes
    // one vertex–fragment pair from there. So "tinted" with first 2 reaches shaders 4–5 for
    // TINT_BLUE, and moving first to 3 would need shader 6.
    file.records.programs = {{"plain", 0, {}}, {"tinted", 2, {{"TINT", {"TINT_GREEN", "TINT_BLUE"}}}}};
    // The last field is the count that find_uniform reports back.
    file.records.uniforms = {{"u_tint", gfx::UniformType::Vec4, 2}};
    // The number comes back in the top 16 bits of find_sampler's result, hence the shifts by 16 in
    // the tests.
    file.records.samplers = {{"s_tint", 3}};
    return file;
}

// Writes the value lowest byte first, so it overwrites a little-endian 32-bit field in place.
void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

TEST_F(DatabaseTest, ReadsAFileOfTheEngineFolderAndSelectsByDefine) {
    TempDir dir;
    FixtureFile file = two_programs();
    const std::vector<uint8_t> bytes = file.bytes();
    // The file sits under shaders/ in a temporary folder that is then made the engine resource
    // path, so read_file resolves the relative name against that folder.
    dir.write_file("shaders/fixture.db", std::string(bytes.begin(), bytes.end()));
    ResourceManager::get_instance()->set_engine_resource_path(dir.path());
    ShaderDatabase database;
    ASSERT_TRUE(database.read_file("shaders/fixture.db"));
    // TINT_BLUE is the second define of the group, so it selects the pair after TINT_GREEN:
    // shaders 4 and 5.
    EXPECT_EQ(database.get_shader_pair(database.select_variant("tinted", {{"TINT", "TINT_BLUE"}})),
              std::make_pair(uint16_t(4), uint16_t(5)));
    EXPECT_EQ(database.find_sampler("s_tint") >> 16, 3u);
    EXPECT_EQ(database.find_uniform("u_tint").count, 2);
    // Two programs under two choice sets make four handles, and all four must link, including
    // "plain" under a TINT choice it has no group for.
    EXPECT_EQ(link_all(database, {"plain", "tinted"}, {{}, {{"TINT", "TINT_BLUE"}}}), 4);

    // A file that does not exist is a quiet false with no log line, unlike a malformed file.
    LogCapture log;
    ShaderDatabase missing;
    EXPECT_FALSE(missing.read_file("shaders/none.db"));
    EXPECT_FALSE(missing.has_programs());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DatabaseTest, AnInconsistentFileIsRefusedWholeWithOneLineAndNoObject) {
    FixtureFile valid = two_programs();
    const std::vector<uint8_t> good = valid.bytes();
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        const char* reason;
    };
    // Each case breaks one thing in an otherwise valid file and names a fragment the single
    // refusal line must contain. The count fields patched here sit at byte offsets 4, 8, 12 and
    // 16, and 1000 records cannot fit in the file.
    std::vector<Case> cases = {
        {"shader count past the end", [&] { auto b = good; put_u32(b, 4, 1000); return b; }, "shader count runs past"},
        {"program count past the end", [&] { auto b = good; put_u32(b, 8, 1000); return b; }, "program count runs past"},
        {"uniform count past the end", [&] { auto b = good; put_u32(b, 12, 1000); return b; }, "uniform count runs past"},
        {"sampler count past the end", [&] { auto b = good; put_u32(b, 16, 1000); return b; }, "sampler count runs past"},
        {"a byte after the last record", [&] { auto b = good; b.push_back(0); return b; }, "follow the last record"},
        {"a 2048-byte name",
         [] { auto f = two_programs(); f.records.programs[0].name.assign(2048, 'p'); return f.bytes(); },
         "longer than 2047 bytes"},
        {"a 65536-byte shader",
         [] { auto f = two_programs(); f.blobs[0].resize(65536, ' '); return f.bytes(); }, "64 KiB"},
        {"pairs past the list",
         [] { auto f = two_programs(); f.records.programs[1].first = 3; return f.bytes(); }, "run past the shader list"},
    };
    // Every prefix of the valid file is cut short somewhere.
    for (size_t length = 0; length < good.size(); ++length) {
        // Prefix cases give an empty reason, which std::string::find always finds, so for them
        // only the refusal line itself is checked. The lambda holds good by reference, which stays
        // alive through the loop below.
        cases.push_back({"a prefix", [&good, length] { return std::vector<uint8_t>(good.begin(), good.begin() + length); }, ""});
    }
    // Baseline count of GL objects: nothing read below, whether accepted or refused, may leave an
    // object behind.
    const uint32_t start = gl_objects();
    {
        // Names of 2047 bytes are kept.
        FixtureFile longest = two_programs();
        // 2047 bytes is the longest name that is kept; one byte more is the refused 2048-byte
        // case.
        longest.records.programs[0].name.assign(2047, 'p');
        const std::vector<uint8_t> bytes = longest.bytes();
        ShaderDatabase database;
        EXPECT_TRUE(database.read_memory(bytes.data(), bytes.size(), "longest"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.make();
        LogCapture log;
        ShaderDatabase database;
        // The last argument is the name shown in the log line, which is why the line reads "shader
        // database fixture refused".
        EXPECT_FALSE(database.read_memory(bytes.data(), bytes.size(), "fixture"));
        EXPECT_FALSE(database.has_programs());
        // No uniform handle exists after a refusal, which shows nothing was created before the
        // fault was found.
        EXPECT_FALSE(gfx::is_valid(database.find_uniform("u_tint").handle));
        // Exactly one line is logged, so the reader stops at the first fault it meets.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("shader database fixture refused"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos) << log.lines()[0].text;
    }
    EXPECT_EQ(gl_objects(), start);
}

// A shader the device refuses had its bytes freed by the device; shaders of a program the device
// refused, and shaders never asked for, are still the database's. Destroying it leaves nothing.
TEST_F(DatabaseTest, DestroyingADatabaseFreesAndDestroysOnlyWhatItStillOwns) {
    FixtureFile file = two_programs();
    file.blobs[0] = {'X', 'S', 'H', 5, 0, 0, 0, 0};  // "plain": its vertex shader is refused
    // Index 5 is the blue fragment, so only tinted's TINT_BLUE variant uses it, and its other
    // variant still has matching shaders.
    file.blobs[5] = shader_blob('F', 8, fill_fs("1.0"));  // "tinted" blue: hashes differ, not linked
    const std::vector<uint8_t> bytes = file.bytes();
    const uint32_t start = gl_objects();
    {
        ShaderDatabase database;
        ASSERT_TRUE(database.read_memory(bytes.data(), bytes.size(), "fixture"));
        LogCapture log;
        EXPECT_FALSE(gfx::is_valid(database.get_program("plain", {})));
        EXPECT_FALSE(gfx::is_valid(database.get_program("tinted", {{"TINT", "TINT_BLUE"}})));
        EXPECT_TRUE(log.contains("shader blob refused"));
        // The other tinted variant still links, so one failed variant does not spoil its sibling.
        EXPECT_TRUE(gfx::is_valid(database.get_program("tinted", {})));
        // A failed creation is not tried again.
        EXPECT_FALSE(gfx::is_valid(database.get_program("plain", {})));
        // Objects exist while the database lives, so the equality after its scope shows that
        // destroying it freed them.
        EXPECT_GT(gl_objects(), start);
    }
    EXPECT_EQ(gl_objects(), start);
}

TEST_F(DatabaseTest, ACaseProgramAddedTwiceKeepsTheFirstAndClearingEmptiesTheTables) {
    TempDir dir;
    const auto write_blob = [&](const std::string& name, const std::vector<uint8_t>& blob) {
        dir.write_file(name, std::string(blob.begin(), blob.end()));
    };
    write_blob("v.bin", shader_blob('V', 7, k_colour_vs));
    write_blob("red.bin", shader_blob('F', 7, fill_fs("1.0, 0.0, 0.0, 1.0")));
    write_blob("green.bin", shader_blob('F', 7, fill_fs("0.0, 1.0, 0.0, 1.0")));
    // Loose shader files are found through the base path, not through the engine resource path
    // that read_file uses.
    ResourceManager::get_instance()->set_base_path(dir.path());
    const uint32_t start = gl_objects();
    {
        ShaderDatabase database;
        EXPECT_FALSE(database.has_programs());
        ASSERT_TRUE(database.add_program_from_files("custom", "v.bin", "red.bin"));
        const gfx::ProgramHandle first = database.get_program("custom", {});
        // A second add under a taken name still reports success but is ignored: the handle stays
        // the red program's.
        ASSERT_TRUE(database.add_program_from_files("custom", "v.bin", "green.bin"));
        EXPECT_EQ(database.get_program("custom", {}).idx, first.idx);
        // A missing fragment file makes the add fail.
        EXPECT_FALSE(database.add_program_from_files("broken", "v.bin", "missing.bin"));
        EXPECT_TRUE(database.add_uniform("u_custom", gfx::UniformType::Vec4, 4));
        EXPECT_TRUE(database.add_sampler("s_custom", 5));
        EXPECT_EQ(database.find_uniform("u_custom").count, 4);
        EXPECT_EQ(database.find_sampler("s_custom") >> 16, 5u);
        // Runs a frame, so the creations queued so far have happened before clear_tables must
        // destroy them.
        gl_objects();

        // Programs, uniforms and samplers all go, along with their GL objects, while the database
        // itself stays usable; a cleared sampler name gives k_no_sampler.
        database.clear_tables();
        EXPECT_FALSE(database.has_programs());
        EXPECT_FALSE(gfx::is_valid(database.get_program("custom", {})));
        EXPECT_FALSE(gfx::is_valid(database.find_uniform("u_custom").handle));
        EXPECT_EQ(database.find_sampler("s_custom"), ShaderDatabase::k_no_sampler);
        EXPECT_EQ(gl_objects(), start);
    }
    EXPECT_EQ(gl_objects(), start);
}

}  // namespace
}  // namespace ae::test

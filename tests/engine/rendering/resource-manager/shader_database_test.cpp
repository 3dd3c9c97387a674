/*
 * Checks the built-in shader database. Parsing its file gives the expected table counts, and a
 * ShaderDatabase read from it resolves every uniform and sampler. It maps define choices to
 * variant numbers and shader pairs, and every variant links. Programs are made once and destroyed
 * with the database. parse_builtin and every_variant feed the file's tables and all define
 * combinations into the DatabaseTest helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_fixture.h"
#include "engine/rendering/resource-manager/builtin_shader_data.h"
#include "engine/rendering/resource-manager/shader_database_format.h"

namespace ae::test {
namespace {

ShaderDatabaseFile parse_builtin() {
    const BuiltinShaderData data = builtin_shader_data();
    ShaderDatabaseFile file;
    std::string error;
    // EXPECT is used here, not ASSERT, because the helper returns a value. On a parse failure the
    // error text is printed and the file is returned as the parse left it.
    EXPECT_TRUE(parse_shader_database(data.data, data.size, file, error)) << error;
    return file;
}

// Every variant of a program, as the choices that select it.
std::vector<ShaderDefineChoices> every_variant(const ShaderDatabaseFile::Program& program) {
    // This starts from one empty choice set, so the first group multiplies it. The result is the
    // cartesian product of the groups' defines: groups of 2 and 3 defines give 1, then 2, then 6
    // sets. A group with no defines empties the list.
    std::vector<ShaderDefineChoices> all = {{}};
    for (const ShaderDatabaseFile::Group& group : program.groups) {
        std::vector<ShaderDefineChoices> next;
        for (const ShaderDefineChoices& choices : all) {
            for (const std::string& define : group.defines) {
                ShaderDefineChoices more = choices;
                more[HashedName(group.name.c_str())] = HashedName(define.c_str());
                next.push_back(std::move(more));
            }
        }
        // Each group replaces the list with its expansion, so later groups extend every earlier
        // combination.
        all = std::move(next);
    }
    return all;
}

TEST_F(DatabaseTest, BuiltinDatabaseHoldsTheRenderersTablesAndSelectsVariants) {
    const ShaderDatabaseFile file = parse_builtin();
    EXPECT_EQ(file.tag, k_shader_database_tag);
    EXPECT_EQ(file.shaders.size(), 146u);
    EXPECT_EQ(file.programs.size(), 28u);
    EXPECT_EQ(file.uniforms.size(), 60u);
    EXPECT_EQ(file.samplers.size(), 35u);

    ShaderDatabase database;
    ASSERT_TRUE(database.read_builtin());
    EXPECT_TRUE(database.has_programs());
    for (const ShaderDatabaseFile::Uniform& uniform : file.uniforms) {
        const ShaderUniform found = database.find_uniform(uniform.name.c_str());
        EXPECT_TRUE(gfx::is_valid(found.handle)) << uniform.name;
        EXPECT_EQ(found.type, uniform.type) << uniform.name;
        EXPECT_EQ(found.count, uniform.count) << uniform.name;
    }
    for (const ShaderDatabaseFile::Sampler& sampler : file.samplers) {
        const uint32_t found = database.find_sampler(sampler.name.c_str());
        // find_sampler packs the uniform handle index in the low 16 bits and the texture stage in
        // the high 16. A low half of 0xFFFF means the sampler was not found.
        EXPECT_NE(found & 0xFFFF, 0xFFFFu) << sampler.name;
        EXPECT_EQ(found >> 16, sampler.stage) << sampler.name;
    }
    EXPECT_EQ(database.find_sampler("s_lastDrawTex") >> 16, 9u);
    const ShaderUniform skin = database.find_uniform("u_skinMatRow1");
    EXPECT_EQ(skin.type, gfx::UniformType::Vec4);
    EXPECT_EQ(skin.count, 80);
    // A missing sampler returns k_no_sampler as a whole word, and a missing uniform returns an
    // invalid handle.
    EXPECT_EQ(database.find_sampler("s_none"), ShaderDatabase::k_no_sampler);
    EXPECT_FALSE(gfx::is_valid(database.find_uniform("u_none").handle));

    const ShaderVariant skinned_pbr = database.select_variant(
        "mesh", {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}, {"NYXA_MESH_LIGHTING", "NYXA_LIGHTING_PBR"}});
    // The selected define of each group decides the variant number. 20 and the shader pair 92/93
    // are the indices the built-in file holds for this combination.
    EXPECT_EQ(skinned_pbr.variant, 20);
    EXPECT_EQ(database.get_shader_pair(skinned_pbr), std::make_pair(uint16_t(92), uint16_t(93)));
    // A choice its group does not list counts as the group's first define.
    EXPECT_EQ(database.select_variant("mesh", {{"NYXA_BLEND", "NYXA_ENABLED"}}).variant, 0);
    EXPECT_EQ(database.select_variant("mesh", {{"NYXA_MESH_TYPE", "NYXA_NOT_A_TYPE"}}).variant, 0);
    for (const ShaderDatabaseFile::Program& program : file.programs) {
        // With no choices, every program selects variant 0, the one made of each group's first
        // define.
        EXPECT_EQ(database.select_variant(program.name.c_str(), {}).variant, 0) << program.name;
    }
    // An unknown program gives variant -1 and an invalid program handle rather than any fallback.
    EXPECT_EQ(database.select_variant("no_such_program", {}).variant, -1);
    EXPECT_FALSE(gfx::is_valid(database.get_program("no_such_program", {})));
}

// Every variant of every built-in program compiles and links on the device.
TEST_F(DatabaseTest, EveryBuiltinVariantLinks) {
    const ShaderDatabaseFile file = parse_builtin();
    ShaderDatabase database;
    ASSERT_TRUE(database.read_builtin());
    for (const ShaderDatabaseFile::Program& program : file.programs) {
        const std::vector<ShaderDefineChoices> variants = every_variant(program);
        // link_all returns how many of the given variants linked, so every one must link.
        EXPECT_EQ(link_all(database, {program.name.c_str()}, variants), int(variants.size())) << program.name;
    }
}

TEST_F(DatabaseTest, AProgramIsMadeOnceAndDestroyingTheDatabaseLeavesNoObject) {
    // gl_objects counts the device's live GL objects. The inner block destroys the database before
    // the final count.
    const uint32_t start = gl_objects();
    {
        ShaderDatabase database;
        ASSERT_TRUE(database.read_builtin());
        const ShaderDefineChoices skinned = {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}};
        const gfx::ProgramHandle first = database.get_program("outline", skinned);
        ASSERT_TRUE(gfx::is_valid(first));
        const uint32_t after_first = gl_objects();
        // A second request with the same choices returns the cached handle and makes no new GL
        // object.
        EXPECT_EQ(database.get_program("outline", skinned).idx, first.idx);
        EXPECT_EQ(gl_objects(), after_first);
        // Another variant of the same program is a separate program, made on its own request.
        EXPECT_TRUE(gfx::is_valid(database.get_program("outline", {})));
    }
    EXPECT_EQ(gl_objects(), start);
}

}  // namespace
}  // namespace ae::test

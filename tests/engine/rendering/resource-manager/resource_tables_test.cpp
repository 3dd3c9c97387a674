/*
 * Checks how the resource system's tables are keyed. Textures are keyed by a name's hash alone.
 * Shader databases are keyed by name from the first request until shutdown, which empties both
 * tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/rendering/resource-manager/builtin_shader_data.h"
#include "resource_fixture.h"

namespace ae::test {
namespace {

// Tables compare the hash alone: a key holding another name's hash finds that name's texture.
TEST_F(ResourceSystemTest, AKeyIsItsHashAlone) {
    write_png("a.png", 1, 1, {1, 2, 3, 4});
    write_png("b.png", 1, 1, {5, 6, 7, 8});
    const GpuTextureRef a = resources->load_texture({"a.png"});
    ASSERT_TRUE(is_live(a));
    HashedName same_hash;
    // This key has an empty text and the hash copied from a.png, so the load of b.png under it
    // returns a's texture and does not read b.
    same_hash.hash = HashedName("a.png").hash;
    EXPECT_EQ(resources->load_texture({"b.png"}, same_hash), a);
    EXPECT_EQ(resources->find_texture(same_hash), a);
    HashedName unset;
    // The key has text only and no hash set, and it is still expected to find a.png.
    unset.text = "a.png";
    EXPECT_EQ(resources->find_texture(unset), a);
}

TEST_F(ResourceSystemTest, DatabasesAreKeptByNameUntilShutdown) {
    const ShaderDatabaseRef main = resources->get_database(nullptr, "MainShaderDB", false);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->has_programs());
    EXPECT_EQ(resources->get_database(nullptr, "MainShaderDB", false), main);
    EXPECT_EQ(resources->find_database("MainShaderDB"), main);
    // With the last argument true, the database comes back without programs.
    const ShaderDatabaseRef user = resources->get_database(nullptr, "UserCustomShaderDB", true);
    EXPECT_FALSE(user->has_programs());
    EXPECT_EQ(resources->find_database("none"), nullptr);

    // A database file of the engine's folder, under its own name as key.
    const BuiltinShaderData builtin = builtin_shader_data();
    dir.write_file("engine/copy.db", std::string(reinterpret_cast<const char*>(builtin.data), builtin.size));
    // A file name as the first argument reads the database from the engine resource path set here.
    ResourceManager::get_instance()->set_engine_resource_path(dir.path() + "/engine");
    const ShaderDatabaseRef copy = resources->get_database("copy.db", {}, false);
    EXPECT_TRUE(copy->has_programs());
    EXPECT_EQ(resources->find_database("copy.db"), copy);

    // After shutdown both tables are empty, down to the built-in white texture.
    resources->shutdown();
    EXPECT_EQ(resources->find_database("MainShaderDB"), nullptr);
    EXPECT_EQ(resources->find_texture("white"), nullptr);
}

}  // namespace
}  // namespace ae::test

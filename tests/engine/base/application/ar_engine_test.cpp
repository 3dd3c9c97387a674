#include "engine/base/application/ar_engine.h"

#include <gtest/gtest.h>

#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/ar_world.h"
#include "support/test_support.h"

namespace {

using ae::AREngine;
using ae::ARWorld;

// A world file replaces the world and is read as JSON; names without a folder and unreadable files
// keep the world that is there.
TEST(AREngineWorldFile, OnlyAReadableFileReplacesTheWorld) {
    ae::test::TempDir dir;
    const std::string file = dir.write_file("scene/world.json", "{\"a\":1}");
    AREngine engine;
    EXPECT_EQ(engine.load_world_from_file(file), nullptr);

    ae::test::LogCapture log;
    engine.init_with_world_file(dir.path(), "android", "", file);
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_base_path(), dir.path() + "/");
    ARWorld* world = engine.get_world();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(log.contains("(7 bytes, flag 1)"));

    log.clear();
    EXPECT_EQ(engine.load_world_from_file("world.json"), world);
    EXPECT_EQ(engine.load_world_from_file(dir.path() + "/missing.json"), world);
    EXPECT_EQ(engine.get_world(), world);
    EXPECT_TRUE(log.contains("world file " + dir.path() + "/missing.json cannot be read"));
    EXPECT_FALSE(log.contains("flag 1"));
}

}  // namespace

#include "engine/base/application/ar_engine.h"

#include <capnp/message.h>
#include <gtest/gtest.h>

#include "engine/rendering/render/cached_texture_ids.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/system/world/schema/setting_manager_data.cpb.h"
#include "engine/rendering/pod/model_cache.h"
#include "pod_file_fixture.h"
#include "support/test_support.h"

namespace {

using ae::AREngine;
using ae::ARWorld;
using ae::NyxaResourceSystem;
using ae::SharedRenderTargets;

// A world file replaces the world and is read as JSON; names without a folder and unreadable files
// keep the world that is there.
TEST(AREngineWorldFile, OnlyAReadableFileReplacesTheWorld) {
    ae::test::TempDir dir;
    const std::string file = dir.write_file(
        "scene/world.json", R"({"name":"w","scenes":[{"name":"s","entities":[{"name":"e"}]}]})");
    AREngine engine;
    EXPECT_EQ(engine.load_world_from_file(file), nullptr);

    engine.init_with_world_file(dir.path(), "android", "", file);
    EXPECT_EQ(ae::ResourceManager::get_instance()->get_base_path(), dir.path() + "/");
    ARWorld* world = engine.get_world();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->get_name(), "w");
    ASSERT_NE(world->get_current_scene(), nullptr);
    EXPECT_EQ(world->get_current_scene()->get_name(), "s");
    ASSERT_EQ(world->get_current_scene()->get_entities().size(), 1u);
    EXPECT_EQ(world->get_current_scene()->get_entities()[0]->get_name(), "e");

    ae::test::LogCapture log;
    EXPECT_EQ(engine.load_world_from_file("world.json"), world);
    EXPECT_EQ(engine.load_world_from_file(dir.path() + "/missing.json"), world);
    EXPECT_EQ(engine.get_world(), world);
    EXPECT_TRUE(log.contains("world file " + dir.path() + "/missing.json cannot be read"));
    EXPECT_FALSE(log.contains("world not loaded"));
}

// A world file larger than the engine reads, or one that does not load, leaves the world that is
// there; the reader stops at the bound rather than taking the whole file in.
TEST(AREngineWorldFile, AnOversizedOrBrokenFileKeepsTheWorld) {
    ae::test::TempDir dir;
    const std::string good = R"({"name":"w","scenes":[{"name":"s","entities":[{"name":"e"}]}]})";
    AREngine engine;
    engine.init_with_world_file(dir.path(), "android", "", dir.write_file("scene/world.json", good));
    ARWorld* world = engine.get_world();
    ASSERT_NE(world, nullptr);
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"a world padded past the size bound", good + std::string(ae::k_world_max_file_bytes, ' '),
         "larger than 16777216 bytes"},
        {"text that is no world", "{\"scenes\": 5}", "world not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ae::test::LogCapture log;
        EXPECT_EQ(engine.load_world_from_file(dir.write_file("scene/hostile.json", c.text)), world);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(world->get_name(), "w");
    }
}

// What one case leaves in the renderer and its resource tables is gone once the engine is reset
// or torn down: the shared record's lights and flags are cleared, the shadow map is to be cleared
// at the next frame, and only the built-in shader database survives.
TEST(AREngineReset, NothingOfTheLastCaseReachesTheNext) {
    struct Case {
        const char* name;
        void (*step)(AREngine&);
        bool context_kept;
    };
    const Case cases[] = {
        {"reset", [](AREngine& engine) { engine.reset(); }, true},
        {"destroy", [](AREngine& engine) { engine.destroy(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AREngine engine;
        engine.setup();
        engine.set_cull_face(true);
        SharedRenderTargets* targets = ae::get_shared_render_targets();
        targets->lights.directional.fill(glm::vec4(0.5f));
        targets->shadow_enabled = true;
        targets->shadow_map_has_content = false;
        NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
        // No render device here: the shared handle is a number the device never gave, and the
        // databases hold programs that were never made.
        resources->add_shared_texture("frame_0001.png", gfx::TextureHandle{4}, 1, 1);
        const ae::ShaderDatabaseRef main_database = resources->get_database(nullptr, "MainShaderDB", false);
        const ae::ShaderDatabaseRef user_database = resources->get_database(nullptr, "UserCustomShaderDB", false);
        ASSERT_TRUE(user_database->has_programs());
        ae::set_camera_background_texture_id(7);
        ae::set_segmentation_mask_texture_id(8);
        const int flushes = engine.get_root()->get_flush_count();

        c.step(engine);

        for (const glm::vec4& value : targets->lights.directional) ASSERT_EQ(value, glm::vec4(0.0f));
        EXPECT_FALSE(targets->shadow_enabled);
        EXPECT_TRUE(targets->shadow_map_has_content);
        EXPECT_FALSE(engine.get_cull_face());
        // A reset empties the resource system's tables; a teardown deletes it with the engine.
        EXPECT_EQ(NyxaResourceSystem::get_instance(), c.context_kept ? resources : nullptr);
        if (c.context_kept) {
            EXPECT_EQ(resources->find_shared_texture("frame_0001.png"), nullptr);
            EXPECT_EQ(resources->find_database("MainShaderDB"), main_database);
            EXPECT_TRUE(main_database->has_programs());
            EXPECT_EQ(resources->find_database("UserCustomShaderDB"), user_database);
            EXPECT_FALSE(user_database->has_programs());
        }
        EXPECT_EQ(ae::get_camera_background_texture_id(), -1);
        EXPECT_EQ(ae::get_segmentation_mask_texture_id(), -1);
        EXPECT_EQ(engine.get_context() != nullptr, c.context_kept);
        if (c.context_kept) {
            EXPECT_EQ(engine.get_root()->get_flush_count(), flushes + 1);
        }
    }
}

// The texture names are forgotten by the teardown itself, also when no case ever ran.
TEST(AREngineReset, TeardownWithoutAContextForgetsTheCachedTextures) {
    ae::set_camera_background_texture_id(7);
    ae::set_segmentation_mask_texture_id(8);
    AREngine engine;
    engine.destroy();
    EXPECT_EQ(ae::get_camera_background_texture_id(), -1);
    EXPECT_EQ(ae::get_segmentation_mask_texture_id(), -1);
}

// Until a scene writes them, the renderer reads the render settings' defaults from the engine's
// message; a reset between cases keeps the message, a teardown drops it.
TEST(AREngineRenderSettings, TheEngineMessageReadsTheDefaults) {
    AREngine engine;
    EXPECT_EQ(engine.get_message_builder(), nullptr);
    engine.setup();
    capnp::MallocMessageBuilder* message = engine.get_message_builder();
    ASSERT_NE(message, nullptr);
    auto settings = message->getRoot<ae::cproto::SettingManagerData>().getRenderSettings();
    auto shadow = settings.getShadow();
    EXPECT_EQ(shadow.getShadowMapSize().getX(), 1024);
    EXPECT_EQ(shadow.getShadowMapSize().getY(), 1024);
    EXPECT_EQ(shadow.getShadowFrustumSize().getX(), 1000);
    EXPECT_EQ(shadow.getShadowFrustumSize().getY(), 1000);
    EXPECT_EQ(shadow.getType(), ae::cproto::RenderSettings::ShadowSampleType::SHADOW_MAP);
    EXPECT_FLOAT_EQ(shadow.getShadowBias(), -0.005f);
    EXPECT_FLOAT_EQ(settings.getGui().getDefaultFontSize(), 20.0f);

    shadow.setShadowBias(-0.01f);
    engine.reset();
    ASSERT_EQ(engine.get_message_builder(), message);
    EXPECT_FLOAT_EQ(
        message->getRoot<ae::cproto::SettingManagerData>().getRenderSettings().getShadow().getShadowBias(), -0.01f);
    engine.destroy();
    EXPECT_EQ(engine.get_message_builder(), nullptr);
}

// A model file is read once a case: the engine's reset between cases empties its cache (and the
// cancel byte), so the next case reads the file again.
TEST(AREngineModels, ResetReadsModelFilesAgain) {
    ae::test::TempDir dir;
    const std::vector<uint8_t> bytes = ae::test::minimal_pod_file();
    const std::string path = dir.write_file("m.pod", std::string(bytes.begin(), bytes.end()));
    AREngine engine;
    engine.setup();
    ae::PodModelCache* cache = engine.get_pod_model_cache();
    ASSERT_NE(cache, nullptr);
    const auto first = ae::load_pod_model(*cache, path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ae::load_pod_model(*cache, path), first);
    ae::g_model_load_cancelled = true;
    engine.reset();
    EXPECT_TRUE(cache->empty());
    EXPECT_FALSE(ae::g_model_load_cancelled.load());
    const auto second = ae::load_pod_model(*cache, path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    engine.destroy();
}

}  // namespace

// The page texture a web-view node samples, on the device: the platform's page frames reach the
// node only through the texture's name, so the material's slot must hold that very texture.
#include <gtest/gtest.h>

#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"

namespace ae {
namespace {

class WebviewTextureTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
    }
    void TearDown() override {
        // The scenes' materials hold device textures: they go before the device does.
        on_gl([&] { scenes.clear(); });
        set_world_host(nullptr);
        EngineTest::TearDown();
    }
    // The page's texture in the slot "s_texColor" of a scene file holding the web view "page".
    GpuTextureRef load_page(const std::string& file) {
        folder.write_file(file, R"({"nodeList":[{"type":"webview","name":"page"}]})");
        SceneLoader loader([] { return std::make_unique<test::RecordingScene>(); });
        std::unique_ptr<SceneLoadTarget> loaded = loader.load_scene(file, "common_config.json");
        if (!loaded) return nullptr;
        Entity* page = loaded->get_world().find_entity_by_name("page");
        auto* mesh = page ? static_cast<MeshRenderComponent*>(page->find_component(COMPONENT_MESH_RENDER)) : nullptr;
        scenes.push_back(std::move(loaded));
        return mesh && mesh->material ? mesh->material->get_texture("s_texColor") : nullptr;
    }

    test::LoaderWorldHost host;
    test::TempDir folder;
    std::vector<std::unique_ptr<SceneLoadTarget>> scenes;
};

TEST_F(WebviewTextureTest, PageFramesWrittenByTheTexturesNameReachTheNodesSampler) {
    const GpuTextureRef bound = load_page("scene.json");
    ASSERT_TRUE(is_live(bound));
    EXPECT_EQ(bound, resources->find_texture(HashedName("page_webview_texture")));
    EXPECT_EQ(bound->width, 1u);
    EXPECT_EQ(bound->height, 1u);

    // A page frame as it arrives: written into the texture found by name.
    const uint8_t page_colour[4] = {30, 160, 90, 255};
    on_gl([&] {
        GpuTextureRef named = resources->find_texture(HashedName("page_webview_texture"));
        gfx::update_texture_2d(named->handle, 0, 0, 0, 0, 1, 1, gfx::copy(page_colour, sizeof(page_colour)));
    });
    const std::vector<uint8_t> shown = texels(bound->handle, 1, 1);
    EXPECT_EQ(pixel(shown, 0, 0, 1), (std::array<int, 4>{30, 160, 90, 255}));

    EXPECT_EQ(load_page("again.json"), bound) << "a second page of that name samples the same texture";
}

}  // namespace
}  // namespace ae

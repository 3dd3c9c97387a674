// Particle systems drawn for real: the 3D engine with its shader databases, a scene with the
// default perspective camera as the world's current scene, and the case folder holding a 256x128
// atlas of eight 64x64 cells (cell 0 white, the others coloured, none black). A frame runs the
// world's render queue (the camera's entry and the systems' draws) through the scene renderer into
// a stage framebuffer the frame clears to black.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/effect/particle/particle_system.h"
#include "engine/rendering/render/engine_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/stage_framebuffer.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/particle_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_test_host.h"
#include "support/lut_images.h"
#include "support/test_support.h"

namespace ae::test {

constexpr int k_target_side = 128;

// RGB of atlas cell i: left to right, then top to bottom.
inline std::array<uint8_t, 3> atlas_cell_colour(int cell) {
    static const std::array<uint8_t, 3> colours[8] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},  {0, 0, 255},
                                                       {255, 255, 0},   {255, 0, 255}, {0, 255, 255}, {128, 128, 128}};
    return colours[cell];
}

class ParticleDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        previous_host = get_world_host();
        set_world_host(&host);
        host.width = host.height = k_target_side;
        std::vector<uint8_t> atlas(256 * 128 * 4);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 256; ++x) {
                const auto rgb = atlas_cell_colour((y / 64) * 4 + x / 64);
                uint8_t* texel = &atlas[(size_t(y) * 256 + size_t(x)) * 4];
                texel[0] = rgb[0], texel[1] = rgb[1], texel[2] = rgb[2], texel[3] = 255;
            }
        }
        std::filesystem::create_directories(dir.path() + "/res/texture");
        ASSERT_TRUE(write_png(dir.path() + "/res/texture/atlas.png", 256, 128, atlas));
        ResourceManager::get_instance()->set_base_path(dir.path());
        scene = std::make_unique<Scene>();
        camera = scene->create_default_camera()->get_camera();
        host.scene = scene.get();
        renderer = std::make_unique<SceneRenderer>(RenderSystem::get_instance(), k_target_side, k_target_side);
        on_gl([&] {
            // The device's back buffer has the stage's size, as an engine made for this stage has.
            gfx::reset(k_target_side, k_target_side, gfx::RESET_NONE);
            stage.create(k_target_side);
        });
    }
    void TearDown() override {
        on_gl([&] {
            host.queue.clear();
            entities.clear();
            scene.reset();
            renderer.reset();
            stage.destroy();
        });
        host.scene = nullptr;
        set_world_host(previous_host);
        EngineTest::TearDown();
    }

    // A system on an entity of its own, made on the render thread.
    ParticleSystem& make(const std::string& json) {
        entities.push_back(std::make_unique<Entity>("particles"));
        auto* component = static_cast<ParticleComponent*>(entities.back()->add_component(COMPONENT_PARTICLE));
        const std::string path = dir.write_file("settings" + std::to_string(entities.size()) + ".json", json);
        on_gl([&] { component->create_particle_system(path); });
        return *component->get_particle_system();
    }
    // Settings with the atlas as eight frames, spliced with the given blocks.
    static std::string atlas_settings(const std::string& material, const std::string& particle,
                                      const std::string& more = "") {
        return R"({"material": {"textureName": "atlas.png", "frameCount": 8, "frameColums": 4, "frameRows": 2)" +
               material + R"(}, "particle": )" + particle +
               R"(, "emission": {"emitterShape": "box", "emitterShapeParam": {"box": {}}, "emissionRate": 0})" + more +
               "}";
    }
    // One frame of the scene renderer over the queue the draws filled, with the scene camera's
    // entry added as the world's render pass adds it; empties the queue and gives the stage's
    // pixels (row 0 at the bottom). `transparent_draws` counts the draws the frame put in the
    // transparent list's view.
    std::vector<uint8_t> draw_queue() {
        std::vector<uint8_t> pixels;
        on_gl([&] {
            camera->render(0.0f);
            host.queue.set_size(k_target_side, k_target_side);
            renderer->begin_frame();
            renderer->render_frame(host.queue);
            transparent_draws = gfx::get_pending_draws(SceneRenderer::k_transparent_view).size();
            gfx::frame();
            pixels = stage.read();
            host.queue.clear();
        });
        return pixels;
    }
    void draw(ParticleSystem& system) {
        on_gl([&] { system.draw(); });
    }
    void update(ParticleSystem& system, uint32_t milliseconds) {
        on_gl([&] { system.update(milliseconds); });
    }
    std::array<int, 4> centre(const std::vector<uint8_t>& pixels) const {
        return pixel(pixels, k_target_side / 2, k_target_side / 2, k_target_side);
    }
    // Pixels that are not black.
    int lit(const std::vector<uint8_t>& pixels, int* width = nullptr, int* height = nullptr) const {
        int count = 0, min_x = k_target_side, max_x = -1, min_y = k_target_side, max_y = -1;
        for (int y = 0; y < k_target_side; ++y) {
            for (int x = 0; x < k_target_side; ++x) {
                const auto p = pixel(pixels, x, y, k_target_side);
                if (p[0] + p[1] + p[2] == 0) continue;
                ++count;
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
        }
        if (width) *width = max_x - min_x + 1;
        if (height) *height = max_y - min_y + 1;
        return count;
    }

    WorldTestHost host;
    WorldHost* previous_host = nullptr;
    TempDir dir;
    std::unique_ptr<Scene> scene;
    CameraComponent* camera = nullptr;
    std::vector<std::unique_ptr<Entity>> entities;
    std::unique_ptr<SceneRenderer> renderer;
    StageFramebuffer stage;
    size_t transparent_draws = 0;
};

}  // namespace ae::test

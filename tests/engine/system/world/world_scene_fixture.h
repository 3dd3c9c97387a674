// A scene of the world drawn for real: the scene's passes fill the host's render queue and the
// scene renderer draws it into a framebuffer that stands in for the engine stage's, read back
// after each frame. The scene is made and dropped on the render worker.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_scene.h"
#include "support/test_support.h"
#include "world_render_fixture.h"

namespace ae::test {

class WorldSceneTest : public WorldRenderTest {
protected:
    static constexpr int k_width = 640;
    static constexpr int k_height = 360;

    void SetUp() override {
        WorldRenderTest::SetUp();
        if (HasFatalFailure()) return;
        ResourceManager::get_instance()->set_base_path(dir.path());
        host.width = k_width;
        host.height = k_height;
        set_preview_size(k_width, k_height);
        on_gl([&] {
            // The engine starts with a small back buffer; the stage's size is what the app reports.
            gfx::reset(k_width, k_height);
            renderer = std::make_unique<SceneRenderer>(RenderSystem::get_instance(), k_width, k_height);
            glGenTextures(1, &stage_texture);
            glBindTexture(GL_TEXTURE_2D, stage_texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, k_width, k_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &stage_framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, stage_framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stage_texture, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            scene = std::make_unique<Scene>();
            scene->create_default_camera();
            scene->resize(k_width, k_height);
        });
        set_engine_framebuffer_id(int(stage_framebuffer));
        host.scene = scene.get();
    }
    void TearDown() override {
        host.scene = nullptr;
        on_gl([&] {
            host.queue.clear();
            scene.reset();
            renderer.reset();
            glDeleteFramebuffers(1, &stage_framebuffer);
            glDeleteTextures(1, &stage_texture);
            ResourceManager::destroy_instance();
        });
        WorldRenderTest::TearDown();
    }

    // A screen quad (1 x 1, centred, facing the screen camera) under the scene's root, showing
    // its material's colour texture unlit.
    Entity* screen_quad(const std::string& name) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        on_gl([&] {
            auto* mesh = static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER));
            mesh->set_mesh(ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(PRIMITIVE_CANVAS), true);
            mesh->material = std::make_shared<NyxaMaterial>();
            mesh->material->program = "mesh";
        });
        scene->add_entity(entity);
        return entity;
    }
    // The world's three passes and one frame of the renderer; the stage's picture, row 0 at the
    // top as the screen shows it.
    std::vector<uint8_t> run_frame(float rate = 1.0f / 33.0f) {
        std::vector<uint8_t> pixels;
        on_gl([&] {
            host.queue.clear();
            WorldScene& world = *scene->get_world_scene();
            world.pass_update(rate);
            world.pass_render(rate);
            world.pass_late(rate);
            host.queue.set_size(k_width, k_height);
            renderer->begin_frame();
            renderer->render_frame(host.queue);
        });
        frame();
        on_gl([&] { pixels = read_texture(stage_texture, k_width, k_height); });
        return pixels;
    }
    // RGBA at (x, y) from the top-left.
    static std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y) {
        return pixel(pixels, x, k_height - 1 - y, k_width);
    }

    TempDir dir;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<Scene> scene;
    GLuint stage_texture = 0;
    GLuint stage_framebuffer = 0;
};

}  // namespace ae::test

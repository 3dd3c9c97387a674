// A scene renderer drawing into a framebuffer of the test's own, standing in for the engine
// stage's: quads in a few colours, cameras, and a frame run from queue to picture.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_system.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine_fixture.h"
#include "stage_framebuffer.h"

namespace ae::test {

class SceneTest : public EngineTest {
protected:
    static constexpr int k_side = 64;

    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        set_preview_size(k_side, k_side);
        renderer = std::make_unique<SceneRenderer>(RenderSystem::get_instance(), k_side, k_side);
        on_gl([&] { stage.create(k_side); });
        quad = make_quad();
    }
    void TearDown() override {
        on_gl([&] {
            queue.clear();
            quad.reset();
            renderer.reset();
            stage.destroy();
        });
        EngineTest::TearDown();
    }

    // A unit quad from (0, 0) to (1, 1) at z = 0, facing +z.
    std::shared_ptr<NyxaMesh> make_quad() {
        struct Vertex {
            float position[3];
            float normal[3];
            float uv[2];
        };
        static const Vertex vertices[4] = {
            {{0, 0, 0}, {0, 0, 1}, {0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {1, 0}},
            {{0, 1, 0}, {0, 0, 1}, {0, 1}},
            {{1, 1, 0}, {0, 0, 1}, {1, 1}},
        };
        static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        auto mesh = std::make_shared<NyxaMesh>();
        EXPECT_TRUE(fill_nyxa_mesh_raw(mesh, const_cast<Vertex*>(vertices), 4, sizeof(Vertex),
                                       const_cast<uint16_t*>(indices), 6, 3, 0, k_gl_static_draw, k_gl_static_draw,
                                       0));
        return mesh;
    }
    // The unlit mesh program in one colour.
    static std::shared_ptr<NyxaMaterial> material(uint32_t pass_bits, std::array<float, 4> colour) {
        auto made = std::make_shared<NyxaMaterial>();
        made->program = "mesh";
        made->pass_bits = pass_bits;
        std::copy(colour.begin(), colour.end(), made->get_params().base_color);
        if (pass_bits & 0x2) made->state_flags |= NyxaMaterial::k_blend;
        return made;
    }
    // The quad scaled to `size` with its lower-left corner at `corner`.
    MeshDrawEntry draw(std::shared_ptr<NyxaMaterial> with, glm::vec3 corner, glm::vec2 size) {
        MeshDrawEntry entry;
        entry.mesh = quad;
        entry.material = std::move(with);
        entry.model = glm::scale(glm::translate(glm::mat4(1.0f), corner), glm::vec3(size, 1.0f));
        entry.box_center = corner + glm::vec3(size / 2.0f, 0.0f);
        return entry;
    }
    // Looking down -z from the origin; a 90° field of view shows x and y from -d to d at z = -d.
    static CameraEntry perspective(bool bloom = false) {
        CameraEntry camera;
        camera.projection_type = CameraEntry::k_perspective;
        camera.values = {90.0f, 0.1f, 100.0f, bloom ? 1.0f : 0.0f, 0.0f, 1.0f};
        camera.bloom_blur_radius = 1;
        camera.enabled = true;
        camera.first_sort_switch = 0;
        camera.second_sort_switch = 0;
        return camera;
    }
    // Pixels of the screen from (0, 0) to (side, side).
    static CameraEntry orthographic() {
        CameraEntry camera;
        camera.projection_type = CameraEntry::k_orthographic;
        camera.values = {0.0f, float(k_side), 0.0f, float(k_side), -1.0f, 1.0f};
        camera.enabled = true;
        return camera;
    }

    // Fills the stage's framebuffer with one colour, as a frame before would have left it.
    void fill_stage(float r, float g, float b, float a) {
        on_gl([&] {
            glBindFramebuffer(GL_FRAMEBUFFER, stage.framebuffer);
            glClearColor(r, g, b, a);
            glClear(GL_COLOR_BUFFER_BIT);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        });
    }
    // Records the queue's frame without running it.
    void record() {
        on_gl([&] {
            queue.set_size(k_side, k_side);
            renderer->begin_frame();
            renderer->render_frame(queue);
        });
    }
    // One whole frame; the stage's picture, row 0 at the bottom.
    std::vector<uint8_t> run_frame() {
        record();
        frame();
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = stage.read(); });
        return pixels;
    }
    // Draws with a program the view holds for the next frame.
    static uint32_t draws_on(gfx::ViewId view) {
        uint32_t count = 0;
        for (const gfx::PendingDraw& draw : gfx::get_pending_draws(view)) count += gfx::is_valid(draw.program) ? 1 : 0;
        return count;
    }
    // The values the last draw on the view wrote into the database's uniform of that name.
    std::vector<float> written(gfx::ViewId view, const char* uniform) const {
        const gfx::UniformHandle handle = database->find_uniform(uniform).handle;
        const std::vector<gfx::PendingDraw> pending = gfx::get_pending_draws(view);
        std::vector<float> found;
        if (pending.empty()) return found;
        for (const gfx::PendingDraw::Uniform& write : pending.back().uniforms) {
            if (write.handle.idx == handle.idx) found = write.values;
        }
        return found;
    }
    static std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y) { return pixel(pixels, x, y, k_side); }

    std::unique_ptr<SceneRenderer> renderer;
    RenderQueue queue;
    std::shared_ptr<NyxaMesh> quad;
    StageFramebuffer stage;
};

}  // namespace ae::test

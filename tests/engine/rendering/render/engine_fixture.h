// The 3D engine running on the render worker with its shader databases loaded, as the renderer's
// materials, meshes and targets find it: the render system's database slots and the resource
// system's textures. Views draw into targets of the test's own, read back after a frame.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_engine.h"
#include "engine/rendering/render/nyxa_render_system.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "support/gl_test_support.h"

namespace ae::test {

class EngineTest : public RenderContextTest {
protected:
    void SetUp() override {
        RenderContextTest::SetUp();
        ContextDispatcher::get_instance();
        on_gl([&] { engine = std::make_unique<NyxaEngine>(64, 64, nullptr, nullptr, 0); });
        ContextDispatcher::flush_instance();
        ASSERT_TRUE(main_shader_db_loaded());
        resources = NyxaResourceSystem::get_instance();
        database = NyxaRenderSystem::get_instance()->get_shader_database(0);
    }
    void TearDown() override {
        database.reset();
        on_gl([&] {
            release_render_targets(*get_shared_render_targets());
            for (gfx::FrameBufferHandle target : targets) gfx::destroy(target);
            engine.reset();
        });
        RenderContextTest::TearDown();
    }

    void frame() {
        on_gl([] { gfx::frame(); });
    }
    uint32_t gl_objects() {
        frame();
        return gfx::get_stats().gl_objects;
    }
    // An RGBA8 target drawn by `view` over all of it, cleared to `clear` (0xRRGGBBAA) each frame;
    // gives its colour texture.
    gfx::TextureHandle target(gfx::ViewId view, uint16_t width, uint16_t height, uint32_t clear = 0x000000ff) {
        gfx::TextureHandle colour =
            gfx::create_texture_2d(width, height, false, 1, gfx::TextureFormat::RGBA8, gfx::TEXTURE_RT | 0x14A);
        targets.push_back(gfx::create_frame_buffer(1, &colour, true));
        gfx::set_view_frame_buffer(view, targets.back());
        gfx::set_view_rect(view, 0, 0, width, height);
        gfx::set_view_clear(view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, clear);
        return colour;
    }
    // RGBA bytes of a 2D texture, row 0 at the bottom, after a frame.
    std::vector<uint8_t> texels(gfx::TextureHandle texture, int width, int height) {
        frame();
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = read_texture(GLuint(gfx::get_internal(texture)), width, height); });
        return pixels;
    }
    static std::array<int, 4> pixel(const std::vector<uint8_t>& pixels, int x, int y, int width) {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    // A program of GLSL ES sources, in the device's shader blob format.
    static gfx::ProgramHandle make_program(const char* vertex, const char* fragment) {
        auto shader = [](char kind, const char* code) {
            std::vector<uint8_t> blob = {uint8_t(kind), 'S', 'H', 5, 0x34, 0x12, 0, 0, 0, 0};
            const uint32_t size = uint32_t(std::strlen(code));
            blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(&size),
                        reinterpret_cast<const uint8_t*>(&size) + 4);
            blob.insert(blob.end(), code, code + size);
            blob.push_back(0);
            return gfx::create_shader(gfx::copy(blob.data(), uint32_t(blob.size())));
        };
        return gfx::create_program(shader('V', vertex), shader('F', fragment), true);
    }

    std::unique_ptr<NyxaEngine> engine;
    NyxaResourceSystem* resources = nullptr;
    ShaderDatabaseRef database;
    std::vector<gfx::FrameBufferHandle> targets;
};

}  // namespace ae::test

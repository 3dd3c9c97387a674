// glTF models loaded into the running 3D engine and drawn by the scene renderer into the test's
// 64 x 64 target, with a perspective camera at the origin looking down -z (x and y from -2 to 2
// at z = -2); device buffers read back after a frame.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>

#include "engine/rendering/render/scene_fixture.h"
#include "gltf_fixture.h"

namespace ae::test {

class GltfDrawTest : public SceneTest, public GltfModelHolder {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        _previous = get_world_host();
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
        description._material = material(0, {1, 1, 1, 1});
    }
    void TearDown() override {
        on_gl([&] {
            host.queue.clear();
            queue.clear();
            model.reset();
        });
        set_world_host(_previous);
        SceneTest::TearDown();
    }

    // Every root drawn with its entity at `world`; the frame's picture.
    std::vector<uint8_t> draw(const glm::mat4& world) {
        on_gl([&] {
            host.queue.clear();
            queue.clear();
            for (size_t i = 0; i < roots().size(); ++i) {
                roots()[i]->set_world_matrix(world);
                component(i)->render(0.0f);
            }
            for (const MeshDrawEntry& entry : host.queue.get_mesh_draws()) queue.add_mesh_draw(entry);
            for (const FeedbackEntry& entry : host.queue.get_feedback()) queue.add_feedback(entry);
            queue.add_camera(perspective());
        });
        return run_frame();
    }
    // The first `bytes` of a device buffer, after a frame has made it.
    std::vector<uint8_t> read_back(uintptr_t name, size_t bytes) {
        std::vector<uint8_t> data(bytes);
        on_gl([&] {
            glBindBuffer(GL_COPY_READ_BUFFER, GLuint(name));
            const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
            if (mapped) std::memcpy(data.data(), mapped, bytes);
            EXPECT_NE(mapped, nullptr);
            glUnmapBuffer(GL_COPY_READ_BUFFER);
            glBindBuffer(GL_COPY_READ_BUFFER, 0);
        });
        return data;
    }
    std::vector<float> read_floats(const VertexBuffer& buffer, size_t count) {
        frame();
        const std::vector<uint8_t> bytes = read_back(gfx::get_internal(buffer.handles->static_handle), count * 4);
        std::vector<float> values(count);
        std::memcpy(values.data(), bytes.data(), count * 4);
        return values;
    }
    static bool lit(const std::vector<uint8_t>& pixels, int x, int y) { return at(pixels, x, y)[0] > 128; }

    WorldTestHost host;
    TempDir folder;

private:
    WorldHost* _previous = nullptr;
};

}  // namespace ae::test

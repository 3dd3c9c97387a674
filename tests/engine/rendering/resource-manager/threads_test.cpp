// The resource system between threads: a case load on the IO thread and producers of shared
// textures run while the render thread makes, finds and drops textures between its frames. Every
// texture the tables or the render thread still hold must be one the device still has.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "resource_fixture.h"

namespace ae::test {
namespace {

std::string name_of(const char* prefix, int i) { return prefix + std::to_string(i); }

TEST_F(ResourceSystemTest, ACaseLoadOnTheIoThreadAndTheRenderThreadShareTheTables) {
    constexpr int k_loads = 200;
    write_png("tile.png", 1, 1, {1, 2, 3, 255});
    std::atomic<bool> loading{true};
    std::thread io([&] {
        for (int i = 0; i < k_loads; ++i) {
            // Every name is its own texture, and every tenth one the render thread makes too.
            const std::string key = i % 10 == 0 ? name_of("both", i) : name_of("io", i);
            EXPECT_TRUE(is_live(resources->load_texture({"tile.png"}, key.c_str())));
        }
        loading = false;
    });
    int rounds = 0;
    on_gl([&] {
        const uint8_t texel[4] = {9, 9, 9, 9};
        while (loading || rounds < 50) {
            const std::string own = name_of("render", rounds);
            const GpuTextureRef made = resources->create_texture_from_pixels({own.c_str()}, {}, texel, 1, 1, 0);
            const GpuTextureRef both =
                resources->create_texture_from_pixels({name_of("both", (rounds % 20) * 10).c_str()}, {}, texel, 1, 1, 0);
            EXPECT_TRUE(is_live(made));
            EXPECT_TRUE(is_live(both));
            gfx::frame();
            EXPECT_NE(gfx::get_internal(made->handle), 0u);
            EXPECT_NE(gfx::get_internal(both->handle), 0u);
            EXPECT_EQ(resources->find_texture(own.c_str()), made);
            EXPECT_TRUE(resources->remove_texture({own.c_str()}));
            ++rounds;
        }
    });
    io.join();
    frame();
    on_gl([&] {
        for (int i = 0; i < k_loads; ++i) {
            const std::string key = i % 10 == 0 ? name_of("both", i) : name_of("io", i);
            const GpuTextureRef texture = resources->find_texture(key.c_str());
            ASSERT_TRUE(is_live(texture)) << key;
            EXPECT_NE(gfx::get_internal(texture->handle), 0u) << key;
        }
    });
    // Beside the built-ins, the table holds the 200 loads and nothing of the render thread's own.
    EXPECT_EQ(gl_objects(), start_objects + 4 + k_loads);
}

TEST_F(ResourceSystemTest, SharedTexturesPassFromAProducerToTheRenderThread) {
    constexpr int k_rounds = 10000;
    constexpr int k_keys = 4;
    std::atomic<int> frames{0};
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        for (int round = 0; round < k_rounds; ++round) {
            // Handles are given back only when a frame has run their destruction.
            if (round % 256 == 0) {
                const int seen = frames.load();
                while (frames.load() == seen) std::this_thread::yield();
            }
            const std::string key = name_of("frame", round % k_keys);
            const gfx::TextureHandle handle = gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8);
            resources->add_shared_texture(key.c_str(), handle, 1, 1);
            if (round % 3 == 0) resources->remove_shared_texture({key.c_str()});
        }
        producing = false;
    });
    int found = 0;
    on_gl([&] {
        while (producing) {
            std::vector<GpuTextureRef> held;
            for (int k = 0; k < k_keys; ++k) {
                GpuTextureRef texture = resources->find_shared_texture(name_of("frame", k).c_str());
                if (texture) held.push_back(std::move(texture));
            }
            gfx::frame();
            ++frames;
            for (const GpuTextureRef& texture : held) {
                ASSERT_TRUE(is_live(texture));
                EXPECT_NE(gfx::get_internal(texture->handle), 0u);
                ++found;
            }
        }
    });
    producer.join();
    EXPECT_GT(found, 0);
    for (int k = 0; k < k_keys; ++k) resources->remove_shared_texture({name_of("frame", k).c_str()});
    EXPECT_EQ(gl_objects(), start_objects + 4);
}

}  // namespace
}  // namespace ae::test

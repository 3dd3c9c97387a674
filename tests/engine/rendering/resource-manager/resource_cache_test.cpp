// The resource manager's paths and caches of direct-GL resources: name resolution, one object per
// name however often or from however many threads it is asked for, deletion of what nobody holds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/base/utils/data_buffer.h"
#include "engine/base/utils/string_utils.h"
#include "engine/context/context_dispatcher.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// The base path is process-wide state on the singleton, and the test sets it back to empty at the
// end.
TEST(ResourcePathsTest, NamesResolveAgainstTheCaseFolder) {
    ResourceManager* resources = ResourceManager::get_instance();
    resources->set_base_path("/case");
    // A non-empty base path gains a trailing slash, while an empty one stays empty.
    EXPECT_EQ(resources->get_base_path(), "/case/");
    // RESOURCE_TEXTURE names go under res/texture/, and RESOURCE_NONE names under ./ of the base
    // folder.
    EXPECT_EQ(resources->make_default_path("a.png", RESOURCE_TEXTURE), "/case/res/texture/a.png");
    EXPECT_EQ(resources->make_default_path("a.png", RESOURCE_NONE), "/case/./a.png");
    // A foreign absolute path is cut down to its file name, with backslashes counted as
    // separators, and placed in the base folder.
    EXPECT_EQ(resources->get_resource_path("C:\\models\\tex\\a.png"), "/case/a.png");
    resources->set_base_path("");
    EXPECT_EQ(resources->get_base_path(), "");
}

TEST(ResourcePathsTest, AFileThatDoesNotOpenLeavesTheBufferEmpty) {
    TempDir dir;
    ResourceManager* resources = ResourceManager::get_instance();
    resources->set_base_path(dir.path());
    DataBuffer buffer;
    // The buffer is given 16 bytes first, so the null data and zero size afterwards show that a
    // failed read empties it.
    buffer.reset(16);
    EXPECT_FALSE(resources->read_resource_file(buffer, "absent.json", RESOURCE_FILE));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 0u);
    // The placeholder file makes the res/file folder exist before the write goes into it.
    dir.write_file("res/file/placeholder", "");
    EXPECT_TRUE(resources->write_resource_file("{\"a\":1}", "b.json", RESOURCE_FILE));
    ASSERT_TRUE(resources->read_resource_file(buffer, "b.json", RESOURCE_FILE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), "{\"a\":1}");
}

class ResourceCacheTest : public DirectGlTest {};

TEST_F(ResourceCacheTest, ALookupIsCachedOnceByTheIdOfItsName) {
    write_png("res/texture/a.png", 4, 4);
    on_gl([&] {
        ResourceManager* resources = ResourceManager::get_instance();
        // The name resolves to res/texture/ under the test folder, and the texture keeps that full
        // path as its name.
        std::shared_ptr<Texture> first = resources->get_resource<Texture>("a.png", TEXTURE_IMAGE);
        ASSERT_TRUE(first && first->is_available());
        EXPECT_EQ(first->get_name(), dir.path() + "/res/texture/a.png");
        EXPECT_EQ(resources->get_resource<Texture>("a.png", TEXTURE_IMAGE), first);
        // The texture was asked for twice, but the memory totals count it once.
        EXPECT_EQ(resources->get_memory_size(RESOURCE_TEXTURE), first->get_memory_size());
        EXPECT_EQ(resources->get_total_memory_size(), first->get_memory_size());
        // Two names that hash alike: the second finds the first one's entry.
        ASSERT_EQ(bkdr_hash("buspbwqg"), bkdr_hash("pwppnffj"));
        std::shared_ptr<Material> material = resources->get_resource<Material>("buspbwqg");
        EXPECT_EQ(resources->get_resource<Material>("pwppnffj"), material);
        // A single map entry serves both names.
        EXPECT_EQ(resources->get_resource_map(RESOURCE_MATERIAL).resources.size(), 1u);
    });
}

TEST_F(ResourceCacheTest, AMissingShaderIsCachedUnavailableAndNotProbedAgain) {
    on_gl([&] {
        ResourceManager* resources = ResourceManager::get_instance();
        std::shared_ptr<Shader> shader = resources->get_resource<Shader>("absent", 0);
        ASSERT_TRUE(shader);
        EXPECT_FALSE(shader->is_available());
        // The log is cleared after the first probe, so the check after on_gl sees only the second
        // lookup, which must log nothing naming the shader.
        log.clear();
        EXPECT_EQ(resources->get_resource<Shader>("absent", 0), shader);
    });
    EXPECT_FALSE(log.contains("absent"));
}

TEST_F(ResourceCacheTest, AVideoTextureUnderANodeNameIsMadeFromTheCasePath) {
    on_gl([&] {
        // A video texture needs no file: it is made from the case path joined to the node name, as
        // the log line shows.
        std::shared_ptr<Texture> video =
            ResourceManager::get_instance()->get_resource<Texture>("node_video_texture", TEXTURE_VIDEO);
        ASSERT_TRUE(video && video->is_available());
        EXPECT_EQ(video->get_target(), GLenum(0x8D65));  // the external-image target
    });
    EXPECT_TRUE(log.contains("videotexture new video texture " + dir.path() + "/node_video_texture"));
}

TEST_F(ResourceCacheTest, AnUnknownTextureTypeIsRefusedAndNotCached) {
    on_gl([&] {
        // Type 5 is refused both by direct creation and by the cached lookup, and no entry is left
        // in the texture map.
        EXPECT_EQ(ResourceManager::get_instance()->create_texture("a.png", 5), nullptr);
        EXPECT_EQ(ResourceManager::get_instance()->get_resource<Texture>("a.png", 5), nullptr);
        EXPECT_TRUE(ResourceManager::get_instance()->get_resource_map(RESOURCE_TEXTURE).resources.empty());
    });
    EXPECT_TRUE(log.contains("(resource_manager:"));
    EXPECT_TRUE(log.contains("don't support this TextureType[5]"));
}

TEST_F(ResourceCacheTest, AHeldResourceIsNotDeletedUntilItsHolderLetsGo) {
    write_png("a.png", 4, 4);
    write_png("b.png", 8, 8);
    on_gl([&] {
        ResourceManager* resources = ResourceManager::get_instance();
        std::shared_ptr<Texture> held = resources->get_resource<Texture>("a.png", TEXTURE_IMAGE);
        // Nothing holds b.png after this line, so release_unused is free to drop it.
        const uint64_t other = resources->get_resource<Texture>("b.png", TEXTURE_IMAGE)->get_memory_size();
        const uint64_t total = resources->get_memory_size(RESOURCE_TEXTURE);
        const GLuint name = held->get_texture_id();
        // Cached under the name asked for, not the path it resolved to.
        const uint32_t id = bkdr_hash("a.png");
        // Deleting by id fails while a holder outside the cache still has the texture, and the
        // failure line names that id.
        EXPECT_FALSE(resources->delete_resource(id, RESOURCE_TEXTURE));
        EXPECT_TRUE(log.contains("Can not delete resource[" + std::to_string(id) + "]"));
        // release_unused frees only unheld entries: b's memory goes and a's stays.
        resources->release_unused();
        EXPECT_EQ(resources->get_memory_size(RESOURCE_TEXTURE), total - other);
        held.reset();
        resources->release_unused();
        EXPECT_EQ(resources->get_memory_size(RESOURCE_TEXTURE), 0u);
        // Once freed, the texture's GL name no longer names a texture.
        EXPECT_FALSE(glIsTexture(name));
        // The texture is already gone, so deleting it by name logs a failure line naming it.
        resources->delete_resource("a.png", RESOURCE_TEXTURE);
    });
    EXPECT_TRUE(log.contains("Can not delete resource[a.png]"));
}

TEST_F(ResourceCacheTest, ReloadAllMakesFreshGlObjectsForEveryCachedResource) {
    write_png("a.png", 2, 2, 4, 5, 6);
    on_gl([&] {
        ResourceManager* resources = ResourceManager::get_instance();
        std::shared_ptr<Texture> texture = resources->get_resource<Texture>("a.png", TEXTURE_IMAGE);
        // A shader built from inline sources; reload_all must rebuild it too.
        std::shared_ptr<Shader> shader = resources->get_resource<Shader>(
            "s", 0, "attribute vec4 position; void main() { gl_Position = position; }",
            "void main() { gl_FragColor = vec4(1.0); }");
        ASSERT_TRUE(shader->is_available());
        resources->reload_all();
        EXPECT_TRUE(texture->is_available());
        EXPECT_TRUE(shader->is_available());
        // The read-back must match the colour the file was written with, so the reload refilled
        // the texture from the file.
        EXPECT_EQ(read_texture(texture->get_texture_id(), 2, 2), solid(4, 4, 5, 6, 255));
    });
}

TEST_F(ResourceCacheTest, AfterReloadAllThePrimitivesHaveBufferNamesAgain) {
    on_gl([&] {
        ResourceManager* resources = ResourceManager::get_instance();
        BuiltinPrimitives* primitives = resources->get_builtin_primitives();
        // A second call returns the same pointer, so the primitives are made only once.
        EXPECT_EQ(resources->get_builtin_primitives(), primitives);
        for (int kind = 0; kind < k_primitive_kind_count; ++kind) {
            std::shared_ptr<Mesh> mesh = primitives->get_mesh(kind);
            ASSERT_TRUE(mesh) << kind;
            EXPECT_TRUE(mesh->has_buffers()) << kind;
            // Every primitive's buffers are destroyed first, so the non-zero buffer names checked
            // afterwards must come from reload_all.
            mesh->destroy_buffers();
        }
        resources->reload_all();
        for (int kind = 0; kind < k_primitive_kind_count; ++kind) {
            const MeshBufferDesc& desc = primitives->get_mesh(kind)->get_buffer_desc();
            EXPECT_NE(desc.vertex_buffer, 0u) << kind;
            EXPECT_NE(desc.index_buffer, 0u) << kind;
        }
    });
}

TEST_F(ResourceCacheTest, TheRenderAndIoThreadsAskingAtOnceGetOneObject) {
    write_png("shared.png", 64, 64);
    ContextDispatcher* dispatcher = ContextDispatcher::get_instance();
    // Twenty rounds give the race many chances to produce two objects.
    for (int round = 0; round < 20; ++round) {
        const std::string name = "shared.png";
        // Both threads bump this counter and then spin until it reaches 2, so both reach
        // get_resource at nearly the same moment: one on the IO context, one on the render thread.
        std::atomic<int> ready{0};
        std::shared_ptr<Texture> from_io, from_render;
        const auto ask = [&](std::shared_ptr<Texture>& out) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            out = ResourceManager::get_instance()->get_resource<Texture>(name, TEXTURE_IMAGE);
        };
        std::thread io([&] { dispatcher->run_sync([&] { ask(from_io); }, CONTEXT_IO); });
        on_gl([&] { ask(from_render); });
        io.join();
        ASSERT_TRUE(from_render);
        // Both threads received the same object.
        EXPECT_EQ(from_io, from_render);
        on_gl([&] {
            from_io.reset();
            from_render.reset();
            // With both holders dropped, release_unused must empty the cache, so the next round
            // loads the file afresh.
            ResourceManager::get_instance()->release_unused();
            EXPECT_EQ(ResourceManager::get_instance()->get_total_memory_size(), 0u);
        });
    }
}

}  // namespace
}  // namespace ae::test

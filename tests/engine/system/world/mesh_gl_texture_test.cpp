// The mesh render component's direct-GL material slot: a GL texture bound to its sampler by name.
#include <gtest/gtest.h>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "world_render_fixture.h"

namespace ae::test {
namespace {

// Adds a tear-down of the resource manager, which holds the shader the test makes through it.
class MeshGlTextureTest : public WorldRenderTest {
protected:
    void TearDown() override {
        // Runs on the GL thread, and before the base fixture's own tear-down.
        on_gl([] { ResourceManager::destroy_instance(); });
        WorldRenderTest::TearDown();
    }
};

// Until a direct-GL material exists, binding fails with a negative location. Once one exists, only
// a sampler the shader declares takes the texture. Binding the same name again returns the same
// location, and it reuses the wrapper for the same GL name or swaps the id for a new one, so one
// texture entry stays.
TEST_F(MeshGlTextureTest, ASamplerTakesAWrappedTextureAndAMissingOneGivesANegativeLocation) {
    on_gl([&] {
        Entity* entity = make_entity("mesh");
        EXPECT_EQ(entity->get_mesh_gl_material(), nullptr);
        auto* mesh = static_cast<MeshRenderComponent*>(entity->add_component(COMPONENT_MESH_RENDER));
        EXPECT_LT(mesh->bind_gl_texture("map", 1), 0);
        mesh->gl_material = std::make_shared<Material>();
        mesh->gl_material->set_shader(ResourceManager::get_instance()->create_shader(
            "mesh", 0, "attribute vec4 position; void main() { gl_Position = position; }",
            "precision mediump float; uniform sampler2D map; void main() { gl_FragColor = texture2D(map, vec2(0.5)); }"));
        EXPECT_EQ(entity->get_mesh_gl_material(), mesh->gl_material);
        GLuint names[2] = {};
        glGenTextures(2, names);
        // glGenTextures only reserves names; binding each one makes it a texture object, which
        // glIsTexture later checks.
        for (GLuint name : names) glBindTexture(GL_TEXTURE_2D, name);
        // envMap is no uniform of the shader, so nothing is added.
        EXPECT_LT(mesh->bind_gl_texture("envMap", names[0]), 0);
        EXPECT_FALSE(mesh->gl_material->has_texture("envMap"));
        const int location = mesh->bind_gl_texture("map", names[0]);
        EXPECT_GE(location, 0);
        EXPECT_EQ(mesh->gl_material->get_texture_id("map"), names[0]);
        Texture* first = mesh->gl_material->find_texture("map");
        EXPECT_EQ(mesh->bind_gl_texture("map", names[0]), location);
        EXPECT_EQ(mesh->gl_material->find_texture("map"), first);
        EXPECT_EQ(mesh->bind_gl_texture("map", names[1]), location);
        EXPECT_EQ(mesh->gl_material->get_texture_id("map"), names[1]);
        EXPECT_EQ(mesh->gl_material->get_textures().size(), 1u);
        mesh->gl_material.reset();
        // Wrapped names stay their maker's.
        EXPECT_TRUE(glIsTexture(names[0]));
        glDeleteTextures(2, names);
    });
}

}  // namespace
}  // namespace ae::test

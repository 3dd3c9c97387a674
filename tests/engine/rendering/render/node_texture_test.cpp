// A node's texture replacements, drawn with the material they change and read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_node.h"
#include "material_draw_fixture.h"
#include "support/lut_images.h"

namespace ae::test {
namespace {

class NodeTextureTest : public MaterialDrawTest {
protected:
    void SetUp() override {
        MaterialDrawTest::SetUp();
        // Returns early after a fatal failure in the base fixture, so nothing below runs without
        // its setup.
        if (HasFatalFailure()) return;
        set_world_host(&host);
        // Resource paths resolve against the temporary directory, which is why the first test
        // writes its PNG to dir.path() + "/res/blue.png" but passes only "res/blue.png" to the
        // node.
        ResourceManager::get_instance()->set_base_path(dir.path());
        // The quad gets a mesh-render component whose material uses the "mesh" program, and the
        // node is then bound to the quad, so node calls act on this material.
        auto* mesh_component = static_cast<MeshRenderComponent*>(quad.add_component(COMPONENT_MESH_RENDER));
        ASSERT_NE(mesh_component, nullptr);
        material = std::make_shared<NyxaMaterial>();
        material->program = "mesh";
        mesh_component->material = material;
        node.bind_entity(&quad);
    }
    void TearDown() override {
        // Deleting the GL texture, dropping the material and removing the component all run
        // through on_gl, where the GL objects they hold can be released.
        on_gl([&] {
            if (gl_texture) glDeleteTextures(1, &gl_texture);
            material.reset();
            quad.remove_component(quad.find_component(COMPONENT_MESH_RENDER));
        });
        // The resource manager is destroyed on the GL side before the world host and the base path
        // are cleared.
        on_gl([] { ResourceManager::destroy_instance(); });
        set_world_host(nullptr);
        ResourceManager::get_instance()->set_base_path("");
        MaterialDrawTest::TearDown();
    }
    // Draws the quad's material and returns the RGBA of the pixel at (8, 16) in the k_side-wide
    // picture.
    std::array<int, 4> drawn() { return pixel(draw(*material), 8, 16, k_side); }

    TempDir dir;
    WorldTestHost host;
    Entity quad{"quad"};
    ARNode node;
    std::shared_ptr<NyxaMaterial> material;
    // Stays 0 unless the first test creates a texture, so TearDown deletes only a name that was
    // made.
    GLuint gl_texture = 0;
};

TEST_F(NodeTextureTest, AReplacedTextureAndThenAGlTextureAreWhatTheQuadShows) {
    // 4x4 RGBA pixels, each with R 0, G 40, B 220 and A 255; the vector starts zeroed, so red is
    // never written.
    std::vector<uint8_t> blue(4 * 4 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 1] = 40;
        blue[i + 2] = 220;
        blue[i + 3] = 255;
    }
    dir.write_file("res/.keep", "");
    ASSERT_TRUE(write_png(dir.path() + "/res/blue.png", 4, 4, blue));
    // The replacement lands in the material's "s_texColor" slot, as the next assertion checks.
    on_gl([&] { node.replace_texture("res/blue.png", "ignored"); });
    ASSERT_TRUE(is_live(material->get_texture("s_texColor")));
    std::array<int, 4> shown = drawn();
    // A tolerance of 2 per channel allows for rounding when the PNG's colour is sampled and drawn.
    EXPECT_NEAR(shown[0], 0, 2);
    EXPECT_NEAR(shown[1], 40, 2);
    EXPECT_NEAR(shown[2], 220, 2);

    on_gl([&] {
        const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        glGenTextures(1, &gl_texture);
        glBindTexture(GL_TEXTURE_2D, gl_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The GL name is passed as an int; the node puts this texture on the quad in place of the
        // PNG.
        node.replace_texture_with_id(int(gl_texture));
    });
    frame();  // the override takes effect from the next frame
    shown = drawn();
    // All four texels of the 2x2 texture are the same red, so even with linear filtering the read
    // pixel is exactly 255, 0, 0, 255.
    EXPECT_EQ(shown, (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(NodeTextureTest, AMissingFileOrAMaterialLessEntityChangesNothing) {
    // A path that does not exist leaves the slot unset rather than filling it with an empty
    // texture.
    on_gl([&] { node.replace_texture("res/absent.png", ""); });
    EXPECT_FALSE(material->has_texture("s_texColor"));
    // An entity with no components: both replacement calls must leave it alone, and its texture
    // lookup answers 0.
    Entity bare("bare");
    ARNode bare_node;
    bare_node.bind_entity(&bare);
    on_gl([&] {
        bare_node.replace_texture("res/absent.png", "");
        bare_node.replace_texture_with_id(3);
    });
    EXPECT_EQ(bare_node.get_texture_id("s_texColor"), 0);
}

TEST_F(NodeTextureTest, MediaNodesAnswerTheirMediaTexturesAndOtherNodesTheirMaterialsSlots) {
    on_gl([&] {
        Entity screen("screen");
        screen.set_node_kind(2);  // made by the scene for media
        ARNode screen_node;
        screen_node.bind_entity(&screen);
        // A media node answers positive ids for its media texture names and 0 for an ordinary
        // sampler name.
        const int sequence = screen_node.get_texture_id("image_sequence_texture");
        EXPECT_GT(sequence, 0);
        EXPECT_GT(screen_node.get_texture_id("video_texture"), 0);
        EXPECT_EQ(screen_node.get_texture_id("s_texColor"), 0);
        MapData params;
        ARMediaSession* session =
            screen_node.get_media_controller()->create_media_session("image_sequence", "res/fire.png", &params);
        ASSERT_NE(session, nullptr);
        // A session created for "image_sequence" reports the same texture id the node gave for
        // "image_sequence_texture".
        EXPECT_EQ(session->get_property_int("texture_id"), sequence) << "the sequence's own texture";

        EXPECT_EQ(node.get_texture_id("video_texture"), 0) << "no material slots on the quad";
        // Installs an empty Material as the component's gl_material, so lookups now go to a
        // material that has no slots.
        static_cast<MeshRenderComponent*>(quad.find_component(COMPONENT_MESH_RENDER))->gl_material =
            std::make_shared<Material>();
        EXPECT_EQ(node.get_texture_id("uWebViewTexture"), 0) << "a material without slots answers 0 for every name";
        // update_webview_texture reports success once a material is present, even though it has no
        // slots.
        EXPECT_TRUE(node.update_webview_texture(7));
    });
}

}  // namespace
}  // namespace ae::test

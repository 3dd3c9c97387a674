// A video action drawn for real: the platform's decoder fills the external texture the engine
// made for the entity (here an EGL image of a red picture), and the entity's quad, drawn with the
// video program, shows it once the executor has bound it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/play_video_executor.h"
#include "engine/animation/play_video_param.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/rendering/resource-manager/texture_files.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_test_host.h"
#include "engine/rendering/render/scene_fixture.h"
#include "support/external_image.h"
#include "support/recording_port.h"

namespace ae::test {
namespace {

class VideoDrawTest : public SceneTest {
protected:
    // Installs the test world host, keeping the previous one for TearDown, and gives it the scene
    // the entity is added to; a fatal failure in the base set-up skips the rest.
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        _previous = get_world_host();
        set_world_host(&host);
        scene = std::make_unique<Scene>();
        host.scene = scene.get();
    }
    void TearDown() override {
        // The scene, image, texture and resource manager are released inside on_gl, where the GL
        // context is current, before the previous world host comes back.
        on_gl([&] {
            scene.reset();
            image.reset();
            glDeleteTextures(1, &red);
            ResourceManager::destroy_instance();
        });
        set_world_host(_previous);
        SceneTest::TearDown();
    }

    WorldTestHost host;
    std::unique_ptr<Scene> scene;
    Entity* screen = nullptr;
    GLuint red = 0;
    std::unique_ptr<ExternalImage> image;

private:
    // Restored in TearDown, so later tests see the host that was set before this one.
    WorldHost* _previous = nullptr;
};

TEST_F(VideoDrawTest, TheEntitysQuadShowsThePlatformsExternalTexture) {
    RecordingPort port;
    std::shared_ptr<NyxaMaterial> shown;
    on_gl([&] {
        // A 1x1 opaque red RGBA texture, wrapped as an EGL image that the port can later attach to
        // another texture.
        const uint8_t pixels[4] = {255, 0, 0, 255};
        glGenTextures(1, &red);
        glBindTexture(GL_TEXTURE_2D, red);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
        image = std::make_unique<ExternalImage>(red);
        // Until the video is bound, the texture the case named shows green.
        const uint8_t green[4] = {0, 255, 0, 255};
        const GpuTextureRef named =
            resources->create_texture_from_pixels(TextureSource{"screen_video_texture"}, {}, green, 1, 1, 0);
        ASSERT_NE(named, nullptr);
        screen = new Entity("screen");
        scene->add_entity(screen);
        auto* mesh = static_cast<MeshRenderComponent*>(screen->add_component(COMPONENT_MESH_RENDER));
        ASSERT_NE(mesh, nullptr);
        // The material uses the video program and samples the named green texture through
        // s_texColor.
        mesh->material = shown = material(0x011, {1, 1, 1, 1});
        shown->program = "video";
        shown->set_texture(named, "s_texColor");
    });
    ASSERT_FALSE(HasFatalFailure());
    // An image name of 0 means the EGL image could not be made, so the test skips instead of
    // failing.
    if (image->name() == 0) GTEST_SKIP() << "no EGL image extensions";
    // When the engine asks the platform for a video frame, the port attaches the red image to the
    // texture named in the request, so that texture now samples red.
    port.on_video_frame = [&](const VideoFrameRequest& request) { image->attach(GLuint(request.texture)); };
    queue.add_camera(orthographic());
    queue.add_mesh_draw(draw(shown, {0, 0, 0}, {float(k_side), float(k_side)}));
    // Before the video action runs, the quad's centre pixel shows the green texture.
    EXPECT_EQ(at(run_frame(), 32, 32), (std::array<int, 4>{0, 255, 0, 255}));

    on_gl([&] {
        auto param = std::make_unique<PlayVideoParam>("clip.mp4", 0, 0, 0, 0.0f);
        param->id = 70;
        param->action_info.action_type = k_action_video;
        param->action_info.node_name = "screen";
        EXPECT_EQ(launch_executor(std::make_unique<PlayVideoExecutor>(), std::move(param)), 70u);
        // One 16 ms update is what sends the frame request and the type 1021 message.
        screen->get_executors().update(16);
    });
    ASSERT_EQ(port.of_type(1021).size(), 1u);
    ASSERT_EQ(port.video_frames.size(), 1u);
    // The texture in the frame request is the one the type 1021 message names under "texture_id".
    EXPECT_EQ(port.video_frames[0].texture, port.of_type(1021)[0].data.get_int_or("texture_id", -1));
    EXPECT_NE(port.video_frames[0].texture, 0);
    EXPECT_EQ(port.video_frames[0].url, "clip.mp4");
    EXPECT_EQ(port.video_frames[0].node, "screen");
    // Once bound, the same pixel shows the red picture attached through the port.
    EXPECT_EQ(at(run_frame(), 32, 32), (std::array<int, 4>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace ae::test

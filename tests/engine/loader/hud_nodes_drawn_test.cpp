// HUD nodes of a loaded scene drawn for real by its screen camera on a 64 x 64 screen: each element
// covers exactly the pixels its margins and ratios give, a button is drawn over the rectangle it
// takes touches in, and a joystick's knob is drawn where the finger drags it.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/data/touch_event.h"
#include "engine/input/button.h"
#include "engine/input/joystick.h"
#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/scene_fixture.h"
#include "engine/system/world/world_scene.h"

namespace ae::test {
namespace {

using Colour = std::array<int, 3>;
// Five colours far apart in every channel, so shows(), with its tolerance of 8 per channel, can
// tell each element, and the button's two textures, apart.
constexpr Colour k_label{40, 80, 220};
constexpr Colour k_button{128, 128, 128};
constexpr Colour k_pressed{40, 200, 60};
constexpr Colour k_base{150, 30, 40};
constexpr Colour k_knob{250, 220, 40};

// A label, a button and a joystick whose base's centre is (32, 40) and whose knob is 8 pixels wide.
constexpr const char* k_scene = R"({"nodeList": [
  {"type": "plane", "name": "label",
   "hudElement": {"marginLeft": 0.125, "marginTop": 0.0625, "ratio": {"widthRatio": 0.25, "heightRatio": 0.125}},
   "material": {"common": {"textureList": [{"textureName": "label.png"}]}}},
  {"type": "button", "name": "go",
   "hudElement": {"marginLeft": 0.5, "marginTop": 0.0625, "ratio": {"widthRatio": 0.375, "heightRatio": 0.1875}},
   "material": {"common": {"textureList": [{"textureName": "button.png", "activeTextureName": "pressed.png"}]}}}],
 "joysticks": [{"name": "stick", "outer": {"type": "plane", "name": "base",
   "hudElement": {"marginLeft": 0.25, "marginTop": 0.375, "ratio": {"widthRatio": 0.5, "heightRatio": 0.5}},
   "material": {"common": {"textureList": [{"textureName": "base.png"}]}},
   "inner": {"type": "plane", "name": "knob",
     "hudElement": {"marginLeft": 0.375, "marginTop": 0.375, "depthPosition": 1, "ratio": {"widthRatio": 0.25, "heightRatio": 0.25}},
     "material": {"common": {"textureList": [{"textureName": "knob.png"}]}}}}}]})";

// Loads k_scene on the GL thread and draws it for real; the host, the folder and the loader
// outlive the scene, which TearDown releases first.
class HudNodesDrawnTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // If SceneTest::SetUp failed fatally, going on would use a stage or renderer that was
        // never made.
        if (HasFatalFailure()) return;
        host.screen_width = host.screen_height = k_side;
        set_world_host(&host);
        // Texture names in the scene resolve against the temporary folder, so the files written
        // below are the ones loaded.
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
        folder.write_file("common_config.json",
                          R"({"commonShaderList": [{"name": "planeShader", "shader": {"shaderName": "plane-gles"}}]})");
        for (const auto& [name, colour] : {std::pair{"label.png", k_label}, std::pair{"button.png", k_button},
                                           std::pair{"pressed.png", k_pressed}, std::pair{"base.png", k_base},
                                           std::pair{"knob.png", k_knob}}) {
            write_flat_png(name, colour);
        }
        folder.write_file("scene.json", k_scene);
        on_gl([&] {
            // The loader's factory makes RecordingScene objects, which is why the static cast on
            // the next line holds.
            std::unique_ptr<SceneLoadTarget> loaded = loader.load_scene("scene.json", "common_config.json");
            scene.reset(static_cast<RecordingScene*>(loaded.release()));
        });
        ASSERT_NE(scene, nullptr);
    }
    // A 4 x 4 image of one opaque colour samples to that colour everywhere, so every pixel an
    // element covers shows it exactly.
    void write_flat_png(const std::string& name, const Colour& colour) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 255});
        std::vector<unsigned char> file;
        // An ASSERT here leaves only this helper; SetUp still goes on to write the remaining
        // files.
        ASSERT_EQ(lodepng::encode(file, rgba, 4, 4), 0u);
        folder.write_file(name, std::string(file.begin(), file.end()));
    }
    // The queue, the scene and the resource manager hold GL objects, so they are released on the
    // GL thread, and before the world host they were made with is unset.
    void TearDown() override {
        on_gl([&] {
            host.get_render_queue()->clear();
            scene.reset();
            ResourceManager::destroy_instance();
        });
        set_world_host(nullptr);
        SceneTest::TearDown();
    }

    // The scene's passes and one frame of the renderer; the stage's picture.
    std::vector<uint8_t> draw() {
        on_gl([&] {
            RenderQueue& drawn = *host.get_render_queue();
            // Entries left from an earlier frame are dropped, so each picture holds only what
            // these passes queue.
            drawn.clear();
            WorldScene& world = *scene->get_world_scene();
            // A time step of zero: between two pictures nothing moves but what touches move.
            world.pass_update(0.0f);
            world.pass_render(0.0f);
            world.pass_late(0.0f);
            drawn.set_size(k_side, k_side);
            renderer->begin_frame();
            renderer->render_frame(drawn);
        });
        frame();
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = stage.read(); });
        return pixels;
    }
    // Each call hands one event straight to the scene's input controller; only the position and
    // the phase change from call to call.
    void touch(float x, float y, TouchPhase phase) {
        const TouchEvent event(1, x, y, 0, 0, 0, phase, 1.0f);
        scene->input.on_touch(&event);
    }
    // Whether the pixel (x, y), counted from the top-left as touches are, shows the colour.
    static bool shows(const std::vector<uint8_t>& pixels, int x, int y, const Colour& colour) {
        // Rows come back counted from the bottom, so a y counted from the top is flipped: on the
        // 64-row screen, y = 0 reads row 63.
        const std::array<int, 4> found = at(pixels, x, k_side - 1 - y);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(found[c] - colour[c]) > 8) return false;
        }
        return true;
    }
    // The colour reaches every corner pixel of the rectangle and none just beyond each edge.
    static void expect_covers(const std::vector<uint8_t>& pixels, const Rect& rect, const Colour& colour) {
        // For the label's {8, 4, 16, 8}: left 8, top 4, right 23, bottom 11, mids 15 and 7; the
        // four corners must show the colour, and (7, 7), (24, 7), (15, 3) and (15, 12) must not.
        const int left = int(rect.x);
        const int top = int(rect.y);
        const int right = int(rect.x + rect.width) - 1;
        const int bottom = int(rect.y + rect.height) - 1;
        const int mid_x = (left + right) / 2;
        const int mid_y = (top + bottom) / 2;
        for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                                   std::pair{right, bottom}}) {
            EXPECT_TRUE(shows(pixels, x, y, colour)) << "inside at " << x << ", " << y;
        }
        for (const auto& [x, y] : {std::pair{left - 1, mid_y}, std::pair{right + 1, mid_y}, std::pair{mid_x, top - 1},
                                   std::pair{mid_x, bottom + 1}}) {
            EXPECT_FALSE(shows(pixels, x, y, colour)) << "outside at " << x << ", " << y;
        }
    }

    LoaderWorldHost host;
    TempDir folder;
    SceneLoader loader{[] { return std::make_unique<RecordingScene>(); }};
    std::unique_ptr<RecordingScene> scene;
};

TEST_F(HudNodesDrawnTest, ElementsCoverTheirMarginsAndRatiosBeforeAndAfterAResize) {
    // On 64 x 64 the label is 0.125, 0.0625, 0.25 and 0.125 of 64, that is 8, 4, 16, 8, and the
    // button 32, 4, 24, 12; the base is 16, 24, 32, 32; the knob's ratios apply to the base: 16 +
    // 0.375 x 32 = 28, 24 + 0.375 x 32 = 36, 0.25 x 32 = 8.
    const struct {
        const char* name;
        Rect rect;
        Colour colour;
    } cases[] = {
        {"plane", {8, 4, 16, 8}, k_label},
        {"button", {32, 4, 24, 12}, k_button},
        {"joystick's base", {16, 24, 32, 32}, k_base},
        {"joystick's knob", {28, 36, 8, 8}, k_knob},
    };
    // The loader's layout and the one a size change gives must agree.
    for (const bool resized : {false, true}) {
        SCOPED_TRACE(resized ? "resized" : "as loaded");
        // The resize keeps the 64 x 64 size, so any change in the picture can only come from
        // laying the elements out again.
        if (resized) on_gl([&] { scene->resize(k_side, k_side); });
        const std::vector<uint8_t> pixels = draw();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            expect_covers(pixels, c.rect, c.colour);
        }
    }
}

TEST_F(HudNodesDrawnTest, AButtonIsDrawnWhereItIsTouched) {
    Button* button = scene->input.get_button_by_name("go");
    ASSERT_NE(button, nullptr);
    // The region the button takes touches in; both of its textures must cover exactly this
    // rectangle.
    const Rect region = button->get_region();
    expect_covers(draw(), region, k_button);
    // The left end of the region's bottom row, a pixel on its very edge, is enough to press the
    // button.
    touch(region.x, region.y + region.height - 1, TOUCH_PHASE_BEGIN);
    expect_covers(draw(), region, k_pressed);
}

TEST_F(HudNodesDrawnTest, TheKnobIsDrawnAsFarAsTheFingerDragsIt) {
    // The finger starts on the knob's centre, (32, 40); dragging it 8 pixels right moves the
    // knob's left edge from 28 to 36, and ending the touch brings it back to 28.
    touch(32, 40, TOUCH_PHASE_BEGIN);
    touch(40, 40, TOUCH_PHASE_MOVE);
    expect_covers(draw(), {36, 36, 8, 8}, k_knob);
    touch(40, 40, TOUCH_PHASE_END);
    expect_covers(draw(), {28, 36, 8, 8}, k_knob);
}

}  // namespace
}  // namespace ae::test

// Model nodes drawn for real through the scene's camera: a rigid card moved by its node animation
// and a skinned bar whose outer bone turns, each read back at two frames.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/pod_render_component.h"
#include "engine/system/world/transform_component.h"
#include "pod_file_fixture.h"
#include "world_scene_fixture.h"

namespace ae::test {
namespace {

// Two frames a second apart. The card, 400 units square (not interleaved), moves from x = -800 to x = 800; the bar
// runs from x = 0 to 800, 100 high, its outer half on a bone at x = 400 that turns a quarter about
// z at frame 1 (to point down).
std::vector<uint8_t> moving_model() {
    PodBytes pod;
    pod.version().open(1001).word(2004, 2).word(2005, 4).word(2006, 2).word(2009, 2).word(2017, 1);
    pod.open(2012).word(6000, 4);
    pod_faces(pod, 3, {0, 1, 2, 0, 2, 3});
    // Texture coordinates and positions in blocks of their own, the positions second: each block
    // is drawn as a stream of its own.
    pod_attribute(pod, 6010, 1, 2, 8, pod_float_bytes({0, 0, 1, 0, 1, 1, 0, 1}));
    pod_attribute(pod, 6006, 1, 3, 12,
                  pod_float_bytes({-200, -200, 0, 200, -200, 0, 200, 200, 0, -200, 200, 0}));
    pod.close(2012);
    // Bar vertices: position, four bone index bytes, one weight; 20 bytes each.
    std::vector<uint8_t> interleaved;
    std::vector<uint32_t> faces;
    for (uint32_t column = 0; column < 5; ++column) {
        for (const float y : {-50.0f, 50.0f}) {
            const std::vector<uint8_t> position = pod_float_bytes({float(column) * 200.0f, y, 0.0f});
            interleaved.insert(interleaved.end(), position.begin(), position.end());
            const uint8_t bones[4] = {uint8_t(column > 2 ? 1 : 0), 0, 0, 0};
            interleaved.insert(interleaved.end(), bones, bones + 4);
            const std::vector<uint8_t> weight = pod_float_bytes({1.0f});
            interleaved.insert(interleaved.end(), weight.begin(), weight.end());
        }
    }
    for (uint32_t c = 0; c < 4; ++c) faces.insert(faces.end(), {2 * c, 2 * c + 2, 2 * c + 1, 2 * c + 1, 2 * c + 2, 2 * c + 3});
    pod.open(2012).word(6000, 10).block(6014, interleaved);
    pod_faces(pod, 3, faces);
    pod.open(6006).word(9000, 1).word(9001, 3).word(9002, 20).word(9003, 0).close(6006);
    pod.open(6012).word(9000, 10).word(9001, 4).word(9002, 20).word(9003, 12).close(6012);
    pod.open(6013).word(9000, 1).word(9001, 1).word(9002, 20).word(9003, 16).close(6013);
    pod.words(6015, {2, 3}).words(6016, {2}).words(6017, {0}).word(6018, 2);
    pod.close(2012);
    pod.open(2013).word(5000, 0).text(5001, "card").word(5003, uint32_t(-1));
    pod.floats(5007, {-800, 0, 0, 800, 0, 0}).word(5012, 1).close(2013);
    pod_node(pod, 1, "bar");
    pod_node(pod, -1, "root");
    const float s = 0.70710678f;
    pod.open(2013).word(5000, uint32_t(-1)).text(5001, "tip").word(5003, 2);
    pod.floats(5007, {400, 0, 0}).floats(5008, {0, 0, 0, 1, 0, 0, s, s}).word(5012, 2).close(2013);
    return pod.close(1001).bytes();
}

class PodDrawnTest : public WorldSceneTest {
protected:
    void SetUp() override {
        WorldSceneTest::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<uint8_t> bytes = moving_model();
        dir.write_file("res/model/moving.pod", std::string(bytes.begin(), bytes.end()));
    }
    PodRenderComponent* node(const std::string& name, const glm::vec4& colour) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        auto* pod = static_cast<PodRenderComponent*>(entity->add_component(COMPONENT_POD_RENDER));
        pod->set_model_name("moving.pod");
        pod->set_node_name(name);
        pod->template_material = std::make_shared<NyxaMaterial>();
        pod->template_material->set_name("mesh");
        for (int c = 0; c < 4; ++c) pod->template_material->get_params().base_color[c] = colour[c];
        on_gl([&] { pod->load_model(nullptr, true, ""); });
        scene->add_entity(entity);
        return pod;
    }
    // Where a point of the world lands on the picture (from the top-left), through the scene's camera.
    static glm::ivec2 screen(const glm::vec3& point) {
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 1536), glm::vec3(0), glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspective(glm::radians(56.144978f), float(k_width) / k_height, 50.0f, 10000.0f);
        const glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * k_width), int((0.5f - ndc.y * 0.5f) * k_height)};
    }
    static bool is(const std::array<int, 4>& pixel, const glm::ivec3& colour) {
        return std::abs(pixel[0] - colour.r) < 40 && std::abs(pixel[1] - colour.g) < 40 && std::abs(pixel[2] - colour.b) < 40;
    }
};

TEST_F(PodDrawnTest, TheCardFollowsItsKeysAndTheBarBendsWithItsBone) {
    PodRenderComponent* card = node("card", {1, 0, 0, 1});
    PodRenderComponent* bar = node("bar", {0, 1, 0, 1});
    const glm::ivec3 red(255, 0, 0);
    const glm::ivec3 green(0, 255, 0);
    const struct {
        float time;
        float card_x;
        bool bent;
    } frames[] = {{0.0f, -800.0f, false}, {1.0f, 800.0f, true}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "time " << f.time);
        card->set_current_time(f.time);
        bar->set_current_time(f.time);
        const std::vector<uint8_t> picture = run_frame();
        const glm::ivec2 card_centre = screen({f.card_x, 0, 0});
        EXPECT_TRUE(is(at(picture, card_centre.x, card_centre.y), red));
        const glm::ivec2 card_away = screen({-f.card_x, 0, 0});
        EXPECT_FALSE(is(at(picture, card_away.x, card_away.y), red));
        // The inner half of the bar never moves; the outer half lies along x, then points down.
        const glm::ivec2 inner = screen({200, 0, 0});
        EXPECT_TRUE(is(at(picture, inner.x, inner.y), green));
        const glm::ivec2 straight = screen({700, 0, 0});
        const glm::ivec2 bent = screen({400, -300, 0});
        EXPECT_EQ(is(at(picture, straight.x, straight.y), green), !f.bent);
        EXPECT_EQ(is(at(picture, bent.x, bent.y), green), f.bent);
    }
}

}  // namespace
}  // namespace ae::test

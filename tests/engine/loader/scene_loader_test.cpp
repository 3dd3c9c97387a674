/*
 * Exercises SceneLoader on JSON files written into a temp case folder: progress and status
 * reports, choosing a scene file by quality grade, the common config's shaders and version, user
 * interaction keys, build order of lights, default and look-at cameras, cancelling, batches,
 * failures and the flags and transform every node builder applies. Each test loads through the
 * fixture's loader or a new SceneLoader and checks the RecordingScene it returns, or the global
 * state the load leaves behind: the shader map, the compatible version constant, the config grade.
 * Cases in a loop use a new loader each, so every case starts from a loader that has loaded
 * nothing.
 */
#include "engine/loader/scene_loader.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/base/grade/ar_engine_config_ids.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/loader/loader_host.h"
#include "engine/loader/material_loader.h"
#include "engine/log/constants.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/user_interaction_config.h"
#include "engine/loader/scene_load_fixture.h"
#include "support/engine_state.h"

namespace ae {
namespace {

using test::SceneLoadTest;

// One pod without a mesh file and one plane; both reporting tests expect numbers that depend on
// exactly this input.
constexpr const char* k_pod_and_plane = R"({"nodeList":[{"type":"pod","name":"m"},{"type":"plane","name":"p"}]})";

// The root's children the load added (a new scene's own screen camera left out).
std::vector<std::string> child_names(const Scene& scene) {
    std::vector<std::string> names;
    for (Entity* entity : scene.get_root_entity()->get_children()) {
        // Kept in build order, which the light test relies on.
        if (entity->get_name() != "ortho_camera_entity") names.push_back(entity->get_name());
    }
    return names;
}

TEST_F(SceneLoadTest, PercentagesOfAPodAndAPlane) {
    std::vector<int> percents;
    loader.set_progress_callback([&](int percent) { percents.push_back(percent); });
    auto scene = load_text(k_pod_and_plane);
    ASSERT_NE(scene, nullptr);
    // The whole sequence is compared, so any change in step weights or order shows up here.
    EXPECT_EQ(percents, (std::vector<int>{5, 6, 9, 13, 15, 20, 97, 99, 100}));
}

TEST_F(SceneLoadTest, StatusCallbackTakesEveryReport) {
    std::vector<std::pair<int, int>> reports;
    std::vector<int> percents;
    loader.set_progress_callback([&](int percent) { percents.push_back(percent); });
    loader.set_status_callback([&](LoadingStatus status, int value) { reports.emplace_back(int(status), value); });
    ASSERT_NE(load_text(k_pod_and_plane), nullptr);
    // Each status code from 1 to 10 is reported once and in order, except 8, which comes once for
    // each of the two nodes.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1},  {5, 1}, {6, 1},
                                                       {7, 31}, {8, 30}, {8, 1}, {9, 31}, {10, 1}};
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(percents.empty()) << "the status callback replaces the percentage";
}

TEST_F(SceneLoadTest, QualityGradesPickTheSceneFile) {
    folder.write_file("a_mid.json", R"({"name":"mid","nodeList":[]})");
    folder.write_file("a_low.json", R"({"name":"low","nodeList":[]})");
    // Grade variants are found by a suffix on the base name, next to the plain file.
    folder.write_file("a.json", R"({"name":"plain","nodeList":[]})");
    struct Case {
        int grade;
        const char* name;
    };
    // Grades 2 and 4 both pick the "_mid" file, while 0 and -1 fall back to the plain one;
    // a_low.json is picked by none of these grades.
    for (const Case& c : {Case{2, "mid"}, Case{4, "mid"}, Case{0, "plain"}, Case{-1, "plain"}}) {
        // The grade is a global config setting, so each case sets it before its own load.
        AREngineConfigs::get_instance()->set_config_int(CFG_GLOBAL_SCENE_LOAD, c.grade);
        SceneLoader fresh([] { return std::make_unique<test::RecordingScene>(); });
        std::unique_ptr<SceneLoadTarget> scene = fresh.load_scene("a.json", "common_config.json");
        ASSERT_NE(scene, nullptr) << c.grade;
        EXPECT_EQ(static_cast<test::RecordingScene*>(scene.get())->settings.name, c.name) << c.grade;
    }
}

class RecordingLoaderHost : public LoaderHost {
public:
    // Registers itself as the global loader host for its lifetime and unregisters on destruction.
    RecordingLoaderHost() { set_loader_host(this); }
    ~RecordingLoaderHost() override { set_loader_host(nullptr); }
    bool current_load_cancelled() override { return false; }
    void set_case_info(const std::string& version) override { versions.push_back(version); }
    std::vector<std::string> versions;
};

TEST_F(SceneLoadTest, CommonConfiguration) {
    RecordingLoaderHost loader_host;
    // The constant is global and saved so the test can show that a config without
    // compatibleVersion leaves it alone.
    const std::string before = Constants::compatible_version;
    folder.write_file("common_config.json", R"({
        "commonShaderList":[{"name":"planeShader","shader":{"shaderPath":"a/plane-gles"}},
                            {"name":"planeShader","shader":{"shaderName":"b/video-gles"}},
                            {"shader":{"shaderName":"skipped"}}],
        "podShaderConfig":{"noBoneShaderPath":"my/nobone"},
        "shadowMapShaderPath":"my/shadow"})");
    ASSERT_NE(load_text(R"({"nodeList":[]})"), nullptr);
    EXPECT_EQ(Constants::compatible_version, before) << "no compatibleVersion keeps the constant";
    // A version is reported even when the config names none.
    EXPECT_EQ(loader_host.versions, (std::vector<std::string>{"1.0.0"}));
    // The nameless third entry adds nothing, and the second entry, given by shaderName, overrides
    // the first's shaderPath.
    EXPECT_EQ(g_common_shader_map["planeShader"], "b/video-gles") << "the later entry of a name wins";
    // A podShaderConfig without a pod shader path keeps the default, while the no-bone path is
    // taken from it.
    EXPECT_EQ(loader.get_pod_shader_path(), Constants::def_pod_shader_path);
    EXPECT_EQ(loader.get_no_bone_pod_shader_path(), "my/nobone");
    EXPECT_EQ(g_shadow_map_shader_path, "my/shadow");
    EXPECT_EQ(SceneLoader::uniform_type_code("vec3"), 5);
    EXPECT_EQ(SceneLoader::uniform_type_code("mat4"), 4);

    // The rewritten config is read by a new loader, which reuses the scene.json left by the first
    // load.
    folder.write_file("common_config.json", R"({"compatibleVersion":"2.1.0","commonShaderList":[]})");
    SceneLoader second([] { return std::make_unique<test::RecordingScene>(); });
    ASSERT_NE(second.load_scene("scene.json", "common_config.json"), nullptr);
    EXPECT_EQ(Constants::compatible_version, "2.1.0");
    EXPECT_EQ(loader_host.versions.back(), "2.1.0");
}

TEST_F(SceneLoadTest, UserInteractionScrollKeys) {
    struct Case {
        const char* interaction;
        int scroll;
    };
    // With disableSingleFingerScroll 0 present, the result is 0 even though disableScroll is 1;
    // with disableScroll alone it is 1.
    for (const Case& c : {Case{R"({"disableSingleFingerScroll":0,"disableScroll":1})", 0},
                          Case{R"({"disableScroll":1})", 1}}) {
        SceneLoader fresh([] { return std::make_unique<test::RecordingScene>(); });
        folder.write_file("scene.json", std::string(R"({"nodeList":[],"userInteraction":)") + c.interaction + "}");
        std::unique_ptr<SceneLoadTarget> scene = fresh.load_scene("scene.json", "common_config.json");
        ASSERT_NE(scene, nullptr);
        const UserInteractionConfig& config = scene->get_world().get_user_interaction_config();
        EXPECT_EQ(config.disable_scroll, c.scroll) << c.interaction;
        MapData message;
        config.fill_message(message);
        // The value also reaches the message filled for the host; the -1 default would show the
        // key missing.
        EXPECT_EQ(message.get_int_or("disable_scroll", -1), c.scroll);
    }
}

TEST_F(SceneLoadTest, LightsListedLastAreBuiltFirst) {
    auto scene = load_text(R"({"nodeList":[{"type":"group","name":"g"},{"type":"camera","name":"cam"},
        {"type":"pointLight","name":"l","lightNodeSuppl":{}}]})");
    ASSERT_NE(scene, nullptr);
    const std::vector<std::string> names = child_names(*scene);
    ASSERT_GE(names.size(), 3u);
    // The light listed last becomes the root's first child, and the other nodes keep their list
    // order behind it.
    EXPECT_EQ(names[0], "l");
    EXPECT_EQ(names[1], "g");
    EXPECT_EQ(names[2], "cam");
    EXPECT_EQ(scene->descriptions.size(), 2u) << "the script scene keeps the non-light descriptions";
}

TEST_F(SceneLoadTest, DefaultCameraOnlyWithoutACameraNode) {
    // Warnings are enabled so the default camera's line reaches the capture.
    test::enable_log_levels({LEVEL_WARN});
    {
        test::LogCapture log;
        auto scene = load_text(R"({"nodeList":[{"type":"group","name":"g"}]})");
        ASSERT_NE(scene, nullptr);
        // The default camera entity is named "camera_entity".
        EXPECT_NE(scene->find_entity_by_name("camera_entity"), nullptr);
        EXPECT_TRUE(log.contains("no camera info specified, rendering with a default one"));
    }
    test::LogCapture log;
    SceneLoader fresh([] { return std::make_unique<test::RecordingScene>(); });
    // With a camera node present no default camera is made and nothing is logged.
    folder.write_file("scene.json", R"({"nodeList":[{"type":"camera","name":"cam","cameraNodeSuppl":{"fov":60,"zNear":1,"zFar":100}}]})");
    std::unique_ptr<SceneLoadTarget> scene = fresh.load_scene("scene.json", "common_config.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->get_world().find_entity_by_name("camera_entity"), nullptr);
    EXPECT_FALSE(log.contains("no camera info specified"));
}

TEST_F(SceneLoadTest, LookAtPlacesTheCamera) {
    auto scene = load_text(R"({"nodeList":[],"cameraDefaultLookAt":{"eyePos":"0,0,10","centerPos":"0,0,0","upDirection":"0,1,0"}})");
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->has_look_at);
    Entity* camera = scene->find_first_camera_entity(PROJECTION_PERSPECTIVE);
    ASSERT_NE(camera, nullptr);
    // An eye at (0,0,10) looking at the origin with y up leaves the rotation at identity, so the
    // world matrix is just a translation of 10 along z.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 10));
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(camera->get_world_matrix()[c][r], expected[c][r], 1e-5f) << c << r;
    }
}

TEST_F(SceneLoadTest, CancelInTheNodeListStopsBuilding) {
    std::vector<int> statuses;
    loader.set_status_callback([&](LoadingStatus status, int) {
        statuses.push_back(int(status));
        // Cancelling from inside the callback after the first node is built means "b" is never
        // built, load_finished is never reported and finish_load never runs.
        if (status == LoadingStatus::node_built) loader.cancelled = true;
    });
    auto scene = load_text(R"({"nodeList":[{"type":"group","name":"a"},{"type":"group","name":"b"}]})");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->find_entity_by_name("b"), nullptr);
    EXPECT_NE(scene->find_entity_by_name("a"), nullptr);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), int(LoadingStatus::load_finished)), 0);
    EXPECT_FALSE(scene->finished);
}

TEST_F(SceneLoadTest, FailuresGiveNull) {
    // Truncated JSON that fails to parse.
    folder.write_file("broken.json", "{\"nodeList\": [");
    struct Case {
        const char* file;
        const char* line;
    };
    // An empty name, a missing file (no log line checked), an unparsable file and a path leaving
    // the folder each give a null target.
    for (const Case& c : {Case{"", "error json file"}, Case{"missing.json", ""},
                          Case{"broken.json", "error when parsing json file"},
                          Case{"../scene.json", "leaves the case folder"}}) {
        test::LogCapture log;
        SceneLoader fresh([] { return std::make_unique<test::RecordingScene>(); });
        EXPECT_EQ(fresh.load_scene(c.file, "common_config.json"), nullptr) << c.file;
        // An empty expected line skips the log check.
        if (*c.line) EXPECT_TRUE(log.contains(c.line)) << c.file;
    }
}

TEST_F(SceneLoadTest, BatchedNodesWaitForTheirBatch) {
    std::vector<std::pair<int, int>> reports;
    loader.set_status_callback([&](LoadingStatus status, int value) { reports.emplace_back(int(status), value); });
    auto scene = load_text(R"({"nodeList":[{"type":"group","name":"later","batchNum":2},
        {"type":"group","name":"g","children":[{"type":"group","name":"c1"},{"type":"gpb","name":"c2"},
                                                {"type":"group","name":"c3","batchNum":3}]}]})");
    ASSERT_NE(scene, nullptr);
    // "later" has batch 2, so it is only handed to the target and not built during this load.
    EXPECT_EQ(scene->find_entity_by_name("later"), nullptr);
    EXPECT_EQ(scene->batched, (std::vector<std::pair<int, std::string>>{{2, "later"}}));
    EXPECT_NE(scene->find_entity_by_name("c1"), nullptr);
    EXPECT_EQ(scene->find_entity_by_name("c2"), nullptr) << "gpb builds nothing";
    EXPECT_EQ(scene->find_entity_by_name("c3"), nullptr) << "a child with a batch number waits for it";
    // c1 and c2 (gpb still reports its weight), then "later" and "g" themselves.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), std::make_pair(8, 1)), 4);
    EXPECT_EQ(std::find(reports.begin(), reports.end(), std::make_pair(7, 3)) != reports.end(), true)
        << "nodes_begin counts g, c1 and c2 only";
}

TEST_F(SceneLoadTest, CommonBuilderFlagsAndTransform) {
    auto scene = load_text(R"({"nodeList":[{"type":"group","name":"r","rotation":"90,0,0","record":0},
        {"type":"group","name":"plain"},{"type":"digitDisplay","name":"digits"}]})");
    ASSERT_NE(scene, nullptr);
    Entity* rotated = scene->find_entity_by_name("r");
    ASSERT_NE(rotated, nullptr);
    // "90,0,0" is 90 degrees about x, which is the quaternion (sin 45°, 0, 0, cos 45°) = (√0.5, 0,
    // 0, √0.5).
    const glm::quat q = rotated->get_transform()->rotation;
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(q.x, s, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(q.w, s, 1e-5f);
    EXPECT_TRUE(rotated->get_record_flag()) << "\"record\": 0 turns the record flag on";
    EXPECT_FALSE(scene->find_entity_by_name("plain")->get_record_flag());
    Entity* digits = scene->find_entity_by_name("digits");
    ASSERT_NE(digits, nullptr);
    const std::vector<Entity*> children = digits->get_children();
    // A digitDisplay node builds ten billboards, billboard_0 to billboard_9, at x = 0 to 9.
    ASSERT_EQ(children.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(children[i]->get_name(), "billboard_" + std::to_string(i));
        EXPECT_FLOAT_EQ(children[i]->get_transform()->position.x, float(i));
    }
}

}  // namespace
}  // namespace ae

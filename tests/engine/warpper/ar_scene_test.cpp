/*
 * Tests ARScene's node lookup, creation, cloning and removal, and its visibility announcements. It
 * also covers taking over from another scene, camera pitch, user interaction switches, and
 * carrying a picked entity with the camera. Each case builds a SceneWorld, which makes the scene
 * current on the test host with a root entity and records what the scene sends through its port.
 * Table cases run one after another, each with a fresh world.
 */
#include <cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/input/gesture_controller.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/constants.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/warpper/ar_camera.h"
#include "node_fixture.h"
#include "support/recording_port.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// A script scene made current with a root entity, for cases that each start from a fresh one.
struct SceneWorld {
    // The host points at the scene before ensure_root builds the root; install, declared after
    // host, takes its address.
    SceneWorld() {
        host.scene = &scene;
        root = ensure_root(scene);
    }
    Entity* add(const char* name, Entity* parent = nullptr) {
        auto* entity = new Entity(name);
        entity->add_component(COMPONENT_TRANSFORM);
        (parent ? parent : root)->ensure_binding()->add_child(entity);
        return entity;
    }
    // A perspective camera entity looking from `eye` at the origin.
    Entity* add_camera(const char* name, const glm::vec3& eye, const glm::vec3& up = glm::vec3(0, 1, 0)) {
        Entity* entity = add(name);
        auto* camera = static_cast<CameraComponent*>(entity->add_component(COMPONENT_CAMERA));
        camera->set_perspective(60.0f, 1.0f, 1000.0f);
        camera->enabled = true;
        // The world matrix is the inverse of the view matrix, which places the camera at eye.
        entity->set_world_matrix(glm::inverse(glm::lookAt(eye, glm::vec3(0), up)));
        return entity;
    }
    // A config holding only a name, the form create_empty_node takes.
    MapData named(const char* name) {
        MapData config;
        config.put_string("name", name);
        return config;
    }

    NodeTestHost host;
    HostInstall install{&host};
    RecordingPort port;
    ARScene scene;
    Entity* root = nullptr;
};

struct SceneCase {
    const char* what;
    void (*check)(SceneWorld& w);
};

const SceneCase k_scene_cases[] = {
    {"camera_entity falls back to the perspective camera",
     [](SceneWorld& w) {
         Entity* eye = w.add_camera("eye", glm::vec3(0, 0, 5));
         // camera_entity is no entity's name; the scene answers with the perspective camera
         // entity, wrapped as an ARCamera that becomes the active camera.
         ARNode* node = w.scene.node_with_name("camera_entity");
         ASSERT_NE(node, nullptr);
         EXPECT_EQ(node->get_entity(), eye);
         EXPECT_NE(dynamic_cast<ARCamera*>(node), nullptr);
         EXPECT_EQ(w.scene.get_active_camera(), node);
     }},
    {"camera_entity without a perspective camera logs and gives null",
     [](SceneWorld& w) {
         LogCapture log;
         EXPECT_EQ(w.scene.node_with_name("camera_entity"), nullptr);
         EXPECT_TRUE(log.contains("could not find a node named:camera_entity"));
         EXPECT_EQ(w.scene.get_active_camera(), nullptr);
     }},
    {"get_node_by_name never gives null",
     [](SceneWorld& w) {
         // Unlike node_with_name, a missing name gives an empty node at the origin.
         ARNode* missing = w.scene.get_node_by_name("ghost");
         ASSERT_NE(missing, nullptr);
         EXPECT_TRUE(missing->is_empty_node());
         EXPECT_EQ(missing->get_position(), "0.000000,0.000000,0.000000");
         Entity* box = w.add("box");
         EXPECT_EQ(w.scene.get_node_by_name("box")->get_entity(), box);
     }},
    {"create_empty_node refuses a taken name and a missing config",
     [](SceneWorld& w) {
         w.add("box");
         LogCapture log;
         MapData taken = w.named("box");
         // A taken name and a null config each log a line and give null.
         EXPECT_EQ(w.scene.create_empty_node(&taken), nullptr);
         EXPECT_TRUE(log.contains("create_empty_node failed!!!scene has a node named: box"));
         EXPECT_EQ(w.scene.create_empty_node(nullptr), nullptr);
         EXPECT_TRUE(log.contains("create_empty_node failed!!! no config given"));
     }},
    {"create_empty_node takes a detached entity's name",
     [](SceneWorld& w) {
         MapData config = w.named("marker");
         // Each call makes a new node with a hidden, detached entity of kind 2. find_scene_entity
         // finds it though node_with_name does not, and with the name used twice it returns the
         // first.
         ARNode* first = w.scene.create_empty_node(&config);
         ARNode* second = w.scene.create_empty_node(&config);
         ASSERT_NE(first, nullptr);
         ASSERT_NE(second, nullptr);
         EXPECT_NE(first, second);
         EXPECT_FALSE(first->get_visible());
         EXPECT_EQ(first->get_entity()->get_node_kind(), 2);
         EXPECT_EQ(w.scene.node_with_name("marker"), nullptr) << "detached: not in the world scene";
         EXPECT_EQ(w.scene.find_scene_entity("marker"), first->get_entity());
     }},
    {"cloning an empty node has no template",
     [](SceneWorld& w) {
         MapData config = w.named("marker");
         ARNode* empty = w.scene.create_empty_node(&config);
         LogCapture log;
         // Detached, the node is not cloned; once it is added under the root, cloning still fails,
         // with a different log line.
         EXPECT_EQ(w.scene.clone_node("marker", "copy"), nullptr);
         EXPECT_TRUE(log.contains("clone_entity: no entity found can be cloned")) << "detached is not cloned";
         w.scene.get_root_node()->add_sub_node(empty);
         EXPECT_EQ(w.scene.clone_node("marker", "copy"), nullptr);
         EXPECT_TRUE(log.contains("clone_entity: cloned failed"));
     }},
    {"a clone of a child is detached with its source's state",
     [](SceneWorld& w) {
         cJSON* entry = cJSON_Parse(R"({"name":"lamp","type":"group"})");
         // The lamp description and a loader are set before cloning.
         w.scene.add_node_description(NodeInitialData::create(entry));
         cJSON_Delete(entry);
         w.scene.set_loader(std::make_unique<SceneLoader>(nullptr));
         Entity* table = w.add("table");
         Entity* lamp = w.add("lamp", table);
         table->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0)));
         lamp->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(1, 7, 0)));
         lamp->set_touchable(true);
         // The clone is detached, with the source's world matrix, touchability and kind 1, and the
         // table keeps its single child.
         ARNode* clone = w.scene.clone_node("lamp", "lamp2");
         ASSERT_NE(clone, nullptr);
         Entity* copy = clone->get_entity();
         EXPECT_EQ(copy->get_name(), "lamp2");
         EXPECT_EQ(copy->get_parent(), nullptr);
         EXPECT_EQ(w.scene.node_with_name("lamp2"), nullptr);
         EXPECT_EQ(w.scene.find_scene_entity("lamp2"), copy);
         EXPECT_TRUE(copy->is_touchable());
         EXPECT_EQ(copy->get_node_kind(), 1);
         EXPECT_EQ(copy->get_world_matrix(), lamp->get_world_matrix());
         EXPECT_EQ(table->get_binding()->get_children().size(), 1u);
     }},
    {"removing a detached name changes nothing",
     [](SceneWorld& w) {
         MapData config = w.named("marker");
         ARNode* empty = w.scene.create_empty_node(&config);
         // A detached node is not removed: nothing is queued and its entity stays findable.
         w.scene.remove_node_by_name("marker");
         EXPECT_EQ(w.scene.get_pending_entity_count(), 0u);
         EXPECT_EQ(w.scene.get_pending_node_count(), 0u);
         EXPECT_NE(empty->get_entity(), nullptr);
         EXPECT_EQ(w.scene.find_scene_entity("marker"), empty->get_entity());
     }},
    {"node keys on a scene read and write nothing",
     [](SceneWorld& w) {
         ARVec3 position(7, 7, 7);
         // The scene reports success for a node key but leaves the value at 7. Writes do not move
         // the root, and plane_move_limit reads back as 0, 0 whatever was set.
         EXPECT_TRUE(w.scene.get_property_value("position", &position, typeid(ARVec3)));
         EXPECT_EQ(position.x, 7.0f);
         w.scene.set_property_vec3("position", ARVec3(1, 2, 3));
         EXPECT_EQ(w.root->get_local_position(), glm::vec3(0));
         ARVec2 limit(3, 3);
         w.scene.set_property_vec2("interaction/plane_move_limit", ARVec2(4, 4));
         w.scene.get_property_value("interaction/plane_move_limit", &limit, typeid(ARVec2));
         EXPECT_EQ(limit.x, 0.0f);
         EXPECT_EQ(limit.y, 0.0f);
     }},
};

TEST(ARSceneTest, NodesFoundMadeClonedAndRemoved) {
    for (const SceneCase& c : k_scene_cases) {
        SCOPED_TRACE(c.what);
        SceneWorld world;
        c.check(world);
    }
}

TEST(ARSceneTest, VisibilityChangesAreAnnouncedOnceAndAgainOnlyAfterAResume) {
    SceneWorld w;
    // set_visible_silently shows the root without sending anything.
    w.scene.set_visible_silently(true);
    EXPECT_TRUE(w.port.sent.empty());
    EXPECT_TRUE(w.root->is_visible());
    // The scene is already visible, so nothing is sent.
    w.scene.set_visible(true);
    EXPECT_TRUE(w.port.sent.empty()) << "already visible";
    w.scene.resume();
    // After resume, each set_visible(true) sends 201 until update ends the frame.
    w.scene.set_visible(true);
    w.scene.set_visible(true);
    EXPECT_EQ(w.port.types(), (std::vector<int>{201, 201})) << "announced again until the frame ends";
    w.scene.update(16);
    // After the frame, true sends nothing more, the first false sends 202, and the second false
    // sends nothing.
    w.scene.set_visible(true);
    w.scene.set_visible(false);
    w.scene.set_visible(false);
    EXPECT_EQ(w.port.types(), (std::vector<int>{201, 201, 202}));
    EXPECT_FALSE(w.root->is_visible()) << "reaches the top-level entities";
}

TEST(ARSceneTest, TakingOverFromAHiddenSceneChangesNothing) {
    SceneWorld w;
    ARScene hidden;
    w.scene.set_show_immediately(false);
    // A hidden scene, or null, hands over nothing: this scene stays hidden and keeps
    // show_immediately false.
    w.scene.take_over(&hidden);
    w.scene.take_over(nullptr);
    EXPECT_FALSE(w.scene.is_visible());
    EXPECT_FALSE(w.scene.get_show_immediately());
    EXPECT_TRUE(w.port.sent.empty());

    ARScene shown;
    shown.set_visible_silently(true);
    // Taking over from a shown scene hides that scene (202) and shows this one (201), with
    // show_immediately set.
    w.scene.take_over(&shown);
    EXPECT_FALSE(shown.is_visible());
    EXPECT_TRUE(w.scene.is_visible());
    EXPECT_TRUE(w.scene.get_show_immediately());
    EXPECT_EQ(w.port.types(), (std::vector<int>{202, 201}));
}

TEST(ARSceneTest, PitchFollowsTheCasesVersionAsDottedNumbers) {
    struct Case {
        const char* version;
        glm::vec3 eye;
        glm::vec3 up;
        float degrees;
    };
    // Eye (0, 1, 2) looks down at atan(1 / 2) = 26.565 degrees. Versions from 2.0.0 give -26.565,
    // while 1.9.9 gives -63.435, which is -(90 - 26.565). Because 10.0.0 counts as 2.0.0 or later,
    // the parts are compared as numbers, not as text.
    const Case cases[] = {
        {"2.0.0", {0, 1, 2}, {0, 1, 0}, -26.565f},
        {"10.0.0", {0, 1, 2}, {0, 1, 0}, -26.565f},
        {"1.9.9", {0, 1, 2}, {0, 1, 0}, -63.435f},
        {"2.0.0", {0, 5, 0}, {0, 0, -1}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SceneWorld w;
        // With no camera the pitch is 0.
        EXPECT_EQ(w.scene.get_camera_pitch_angle(), 0.0f) << "no camera";
        w.add_camera("eye", c.eye, c.up);
        // The version is a global, set only after the no-camera check.
        Constants::compatible_version = c.version;
        EXPECT_NEAR(w.scene.get_camera_pitch_angle(), c.degrees, 1e-3f);
    }
}

TEST(ARSceneTest, InteractionSwitchesAreSentButTheEngineOnlyOnes) {
    SceneWorld w;
    w.scene.set_user_interaction_config("disable_click", true);
    // One switch sends all nine keys, with only that switch set to 1.
    ASSERT_EQ(w.port.types(), (std::vector<int>{AR_MSG_INTERACTION_SWITCHES}));
    const char* const sent[] = {"disable_all", "disable_click", "disable_double_click", "disable_long_press",
                                "disable_swipe", "disable_scroll", "disable_two_finger_scroll", "disable_pinch",
                                "disable_two_finger_rotate"};
    for (const char* key : sent) {
        EXPECT_EQ(w.port.sent[0].data.get_int_or(key, -1), std::string(key) == "disable_click" ? 1 : 0) << key;
    }
    w.scene.set_user_interaction_config("enable_touch_zone", true);
    w.scene.set_user_interaction_config("disable_accompany", true);
    EXPECT_EQ(w.port.sent.size(), 1u);
    EXPECT_TRUE(w.scene.get_enable_touch_zone());

    LogCapture log;
    // disable_swipe is refused with a log line, yet a message is still sent with it at 0.
    w.scene.set_user_interaction_config("disable_swipe", true);
    EXPECT_TRUE(log.contains("user interaction change failed ,no option disable_swipe is found"));
    ASSERT_EQ(w.port.sent.size(), 2u) << "refused, and still sent";
    EXPECT_EQ(w.port.sent[1].data.get_int_or("disable_swipe", -1), 0);

    // interaction/disable_single_finger_scroll sets disable_scroll and sends a third message.
    w.scene.set_property_bool("interaction/disable_single_finger_scroll", true);
    EXPECT_TRUE(w.scene.get_property_bool("interaction/disable_scroll"));
    EXPECT_EQ(w.port.sent.size(), 3u);
}

// A picked entity 100 in front of a camera at the origin, followed while the camera moves.
struct AccompanyWorld : SceneWorld {
    AccompanyWorld(const char* interaction, const glm::vec3& eye) {
        // The camera is then placed by a plain translation, so it looks along -z; picked starts
        // 100 ahead of it and 100 below.
        camera = add_camera("eye", eye, glm::vec3(0, 0, -1));
        camera->set_world_matrix(glm::translate(glm::mat4(1.0f), eye));
        picked = add("picked");
        picked->set_world_position(eye + glm::vec3(0, -100, -100));
        scene.get_input_controller()->get_gesture_controller()->map_gesture("gesture_scroll", interaction);
        // The carried pose is taken relative to the camera's view matrix.
        scene.set_accompany_target(true, picked, glm::inverse(camera->get_world_matrix()));
    }
    void move_camera(const glm::vec3& by) {
        camera->set_world_matrix(glm::translate(camera->get_world_matrix(), by));
        scene.update(16);
    }
    glm::vec3 picked_at() const { return glm::vec3(picked->get_world_matrix()[3]); }

    Entity* camera = nullptr;
    Entity* picked = nullptr;
};

TEST(ARSceneTest, APickedEntityFollowsTheCameraUnlessScrollingIsOff) {
    AccompanyWorld space("interaction_space_move", glm::vec3(0, 200, 0));
    space.move_camera(glm::vec3(10, 0, 0));
    // Space move keeps the offset: moving the camera 10 along x takes picked from (0, 100, -100)
    // to (10, 100, -100).
    EXPECT_EQ(space.picked_at(), glm::vec3(10, 100, -100));
    space.scene.set_user_interaction_config("disable_scroll", true);
    space.move_camera(glm::vec3(10, 0, 0));
    EXPECT_EQ(space.picked_at(), glm::vec3(10, 100, -100)) << "disable_scroll stops it";

    AccompanyWorld low("interaction_plane_move", glm::vec3(0, 30, 0));
    low.move_camera(glm::vec3(10, 0, 0));
    // From a camera at (0, 30, 0), picked stays at (0, -70, -100).
    EXPECT_EQ(low.picked_at(), glm::vec3(0, -70, -100)) << "a camera below 50 above the plane moves nothing";

    AccompanyWorld high("interaction_plane_move", glm::vec3(0, 200, 0));
    high.move_camera(glm::vec3(10, 0, 0));
    // Plane move: the camera is at (10, 200, 0) and the carried place is (10, 100, -100). The ray
    // along (0, -100, -100) reaches y = 0 after twice that step, at (10, 0, -200).
    const glm::vec3 at = high.picked_at();
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f) << "placed on the move plane";
    EXPECT_NEAR(at.z, -200.0f, 1e-3f) << "where the camera ray through its carried place meets the plane";

    Scene& world = high.scene;  // as the touch controller lets go
    // Accompanying stops through the base Scene, as the touch controller calls it, so a further
    // camera move leaves x at 10.
    world.set_accompany_entity(false, nullptr, glm::mat4(1.0f));
    high.move_camera(glm::vec3(10, 0, 0));
    EXPECT_NEAR(high.picked_at().x, 10.0f, 1e-3f) << "let go";
}

}  // namespace
}  // namespace ae::test

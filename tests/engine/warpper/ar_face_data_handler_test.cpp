// The face data handler: what each tracker result becomes in the scripts' message, which face
// node each tracked face takes, and how joints and blend shapes reach the glTF model of a node.
#include "engine/warpper/ar_face_data_handler.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/data_value.h"
#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark.h"
#include "engine/filter_framework/makeup_filter_fixture.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/warpper/ar_scene.h"
#include "face_handler_fixture.h"

namespace ae::test {
namespace {

// Pairs one frame fed to run() with the summary that the resulting message must produce.
struct Step {
    FaceFrame frame;
    const char* expected;
};

struct SequenceCase {
    const char* name;
    std::vector<std::string> nodes;  // registered face nodes; none when empty
    std::vector<Step> steps;
};

// Tracking state is reported only when it changes. A bad status or zero poses (the third field)
// reports state 0. Node entries give the face index holding each node. A face that leaves shows −2
// for one result, then its entry disappears. A lost result shows −1 for every node. Actions are
// reported from the second result on, split at the first colon, and items without a colon are
// dropped. Started actions get "end" on loss, except when face nodes exist or the action has
// already ended.
TEST_F(FaceHandlerTest, ResultsBecomeTrackStatesFaceNodesAndActions) {
    const SequenceCase cases[] = {
        {"tracking starts once, stops on a bad status or without poses",
         {},
         {{{200, {1}}, "state:1 poses:1 110"},
          {{200, {1}}, "poses:1 100"},
          {{404, {1}}, "state:0 010"},
          {{404, {}}, "000"},
          {{200, {1}}, "state:1 poses:1 110"},
          {{200, {1}, 0}, "state:0 010"}}},
        {"faces 7 and 9 take A and B; 7 gone releases A for one result",
         {"B", "A"},
         {{{200, {9, 7}}, "state:1 nodes:A=1,B=0, poses:2 110"},
          {{200, {9}}, "nodes:A=-2,B=0, poses:1 100"},
          {{200, {9}}, "nodes:B=0, poses:1 100"},
          {{200, {9, 11}}, "nodes:A=1,B=0, poses:2 100"}}},
        {"a face arriving as A is released takes A at once",
         {"A", "B"},
         {{{200, {7, 9}}, "state:1 nodes:A=0,B=1, poses:2 110"},
          {{200, {9, 11}}, "nodes:A=1,B=0, poses:2 100"}}},
        {"one node, two faces: the higher id gets none, every result",
         {"A"},
         {{{200, {8, 5}}, "state:1 nodes:A=1, poses:2 full 110"},
          {{200, {8, 5}}, "nodes:A=1, poses:2 full 100"}}},
        {"losing every face frees every node",
         {"A", "B"},
         {{{200, {7}}, "state:1 nodes:A=0, poses:1 110"}, {{404, {7}}, "state:0 nodes:A=-1,B=-1, 010"}}},
        {"actions from the second result on; started ones end with the loss",
         {},
         {{{200, {1}, -1, {{"X:start"}}}, "state:1 poses:1 110"},
          {{200, {1, 2}, -1, {{"X:start", "blink", "a:b:c", ":x"}, {"smile:start"}}},
           "poses:2 actions:0{=x,X=start,a=b:c,}1{smile=start,} 101"},
          {{200, {1}, -1, {{"blink"}}}, "poses:1 100"},
          {{404, {}}, "state:0 actions:0{X=end,} 011"}}},
        {"an action ended before the loss is not ended again",
         {},
         {{{200, {1}}, "state:1 poses:1 110"},
          {{200, {1}, -1, {{"X:start"}}}, "poses:1 actions:0{X=start,} 101"},
          {{200, {1}, -1, {{"X:end"}}}, "poses:1 actions:0{X=end,} 101"},
          {{404, {}}, "state:0 010"}}},
        {"with face nodes, actions are not kept for the loss",
         {"A"},
         {{{200, {1}}, "state:1 nodes:A=0, poses:1 110"},
          {{200, {1}, -1, {{"X:start"}}}, "nodes:A=0, poses:1 actions:0{X=start,} 101"},
          {{404, {}}, "state:0 nodes:A=-1, 010"}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh handler, so node assignments and started actions from one
        // case do not leak into the next.
        handler = std::make_unique<ARFaceDataHandler>();
        if (!c.nodes.empty()) register_nodes(c.nodes);
        for (size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE(step);
            const MapData message = run(c.steps[step].frame);
            EXPECT_EQ(message.get_string("event_name"), "entire_face_data");
            EXPECT_EQ(summary(message), c.steps[step].expected);
        }
    }
}

TEST_F(FaceHandlerTest, HeadPosesTurnWithTheOrientationAndMirrorOnlyInAScene) {
    const glm::mat4 pose = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), 0.5f, glm::vec3(0, 1, 0));
    const glm::mat4 half_turn = glm::rotate(glm::mat4(1.0f), float(M_PI), glm::vec3(0, 0, 1));
    const glm::mat4 quarter = glm::rotate(glm::mat4(1.0f), float(M_PI / 2), glm::vec3(0, 0, 1));
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    // Mirrors across x by conjugating with the x flip and negating the translation's x. For pose
    // translation (1,2,3) the result is (−1,2,3).
    auto mirrored = [&](glm::mat4 m) {
        glm::mat4 out = s * m * s;
        out[3] = glm::vec4(-m[3].x, m[3].y, m[3].z, m[3].w);
        return out;
    };
    const struct {
        int orientation;
        int mirror;
        bool in_scene;
        glm::mat4 expected;
    } cases[] = {
        {0, 0, true, pose},
        {3, 0, true, half_turn * pose},
        {1, 0, true, glm::inverse(quarter) * pose},
        {2, 0, true, quarter * pose},
        {7, 0, true, pose},
        {0, 1, true, mirrored(pose)},
        {3, 1, true, mirrored(half_turn * pose)},
        {3, 1, false, pose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " mirror " + std::to_string(c.mirror));
        // Only the last case removes "main", so the earlier cases all see a scene.
        if (!c.in_scene) ARApplication::shared_application()->remove_scene_by_name("main");
        LandMarkSlot slot;
        fill(slot, {200, {1}});
        // glm stores matrices column-major, so the copy fills face 0's head pose column by column.
        std::copy(glm::value_ptr(pose), glm::value_ptr(pose) + 16, slot.head_poses[0].begin());
        slot.orientation = c.orientation;
        slot.mirror = c.mirror;
        const MapData message = run(slot);
        const MapData* head = message.get_map_data("face_headpose");
        ASSERT_NE(head, nullptr);
        const glm::mat4 got = head->get_array_data("head_pose_array")->get_mat44(0).to_glm();
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[column][row], c.expected[column][row], 1e-5f);
        }
    }
}

TEST_F(FaceHandlerTest, RequestedBoxesAndPointsComeOnlyWhenAskedFor) {
    LandMarkSlot slot;
    fill(slot, {200, {1, 2}});
    // The first four floats of each box become "rect" and the fifth becomes "angle". A negative
    // angle is passed through as it is.
    slot.face_boxes = {{1, 2, 3, 4, 0.5f}, {5, 6, 7, 8, -1}};
    // There are three landmark lists for two faces. All three are reported, and the empty one
    // becomes an array of size 0.
    slot.landmarks = {{{1, 2, 3}, {4, 5, 6}}, {}, {{7, 8, 9}}};
    const MapData plain = run(slot);
    EXPECT_EQ(plain.get_array_data("face_box_list"), nullptr);
    EXPECT_EQ(plain.get_array_data("feature_points"), nullptr);

    // register_face_data answers the key it has just registered.
    for (const char* key : {"face_box", "feature_points", "landmarks"}) EXPECT_EQ(handler->register_face_data(key), key);
    const MapData message = run(slot);
    const ArrayData* boxes = message.get_array_data("face_box_list");
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->get_size(), 2);
    EXPECT_EQ(boxes->get_map_data(1)->get_vec4("rect"), ARVec4(5, 6, 7, 8));
    EXPECT_EQ(*boxes->get_map_data(1)->get_float("angle"), -1.0f);
    const ArrayData* points = message.get_array_data("feature_points");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->get_size(), 3);
    EXPECT_EQ(points->get_array_data(0)->get_type(), DATA_VEC3);
    EXPECT_EQ(points->get_array_data(0)->get_vec3(1), ARVec3(4, 5, 6));
    EXPECT_EQ(points->get_array_data(1)->get_size(), 0);
    EXPECT_EQ(points->get_array_data(2)->get_vec3(0), ARVec3(7, 8, 9));
    // With the three requests, the message holds seven keys.
    EXPECT_EQ(message.get_size(), 7);
}

// Joint "jaw" of face 0 with columns c0..c2 and a translation in centimetres.
FaceMatrix44 joint(float x, float y, float z) { return {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, x, y, z, 7}; }

// Joint translations are in centimetres: (100, 200, 300) becomes (1, 2, 3). The column scales 2
// and 3 are kept, and the translation's w of 7 becomes 1.
TEST_F(FaceHandlerTest, JointsPoseTheFacesModelAndBlendShapesAccumulate) {
    GltfRenderComponent* model = add_model("face_RootNode", {"root", "jaw", "brow"});
    LandMarkSlot slot;
    fill(slot, {200, {1}});
    slot.named_transforms = {{{"jaw", joint(100, 200, 300)}, {"IM_HEAD_ROOT", joint(5, 5, 5)}}};
    slot.blend_shapes = {{{"smile", 0.5f}}};
    run(slot);
    glm::mat4 expected(1.0f);
    expected[1][1] = 2;
    expected[2][2] = 3;
    expected[3] = glm::vec4(1, 2, 3, 1);
    EXPECT_EQ(model->nodes[1].local, expected);
    // A joint of a name the model lacks moves nothing, the root least of all.
    EXPECT_EQ(model->nodes[0].local, glm::mat4(1.0f));
    EXPECT_EQ(model->node_index.count("IM_HEAD_ROOT"), 0u);
    EXPECT_EQ(model->get_pending_morph_weights(), (std::unordered_map<std::string, float>{{"smile", 0.5f}}));

    // Joints received before keep being written; blend shapes add up across results.
    model->nodes[1].local = glm::mat4(1.0f);
    slot.named_transforms = {{{"brow", joint(0, 0, -100)}}};
    slot.blend_shapes = {{{"blink", 1.0f}}};
    run(slot);
    EXPECT_EQ(model->nodes[1].local, expected);
    EXPECT_EQ(model->nodes[2].local[3], glm::vec4(0, 0, -1, 1));
    EXPECT_EQ(model->get_pending_morph_weights(),
              (std::unordered_map<std::string, float>{{"smile", 0.5f}, {"blink", 1.0f}}));

    // The application's own weights replace the map of every model found.
    handler->apply_blend_shape_weights({{"jaw_open", 0.25f}});
    EXPECT_EQ(model->get_pending_morph_weights(), (std::unordered_map<std::string, float>{{"jaw_open", 0.25f}}));
}

TEST_F(FaceHandlerTest, FaceNodesPoseTheirOwnModels) {
    GltfRenderComponent* left = add_model("A_RootNode", {"jaw"});
    GltfRenderComponent* right = add_model("B_RootNode", {"jaw"});
    register_nodes({"A", "B"});
    LandMarkSlot slot;
    // Ids 4 and 3 sit at face indices 0 and 1. Id 3 takes A, so A follows the joint list and blend
    // shapes at index 1.
    fill(slot, {200, {4, 3}});
    // A third joint list and a blend-shape list for a face without an id reach nobody.
    slot.named_transforms = {{{"jaw", joint(100, 0, 0)}}, {{"jaw", joint(0, 100, 0)}}, {{"jaw", joint(0, 0, 9)}}};
    slot.blend_shapes = {{}, {{"smile", 1.0f}}, {{"frown", 1.0f}}};
    run(slot);
    // Id 3 takes A (ids ascending), at face index 1.
    EXPECT_EQ(left->nodes[0].local[3], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(right->nodes[0].local[3], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(left->get_pending_morph_weights(), (std::unordered_map<std::string, float>{{"smile", 1.0f}}));
    // B's face, at index 0, has an empty blend-shape list, so B's model stays empty.
    EXPECT_TRUE(right->get_pending_morph_weights().empty());
}

TEST_F(FaceHandlerTest, AModelThatIsGoneIsLookedUpAgainNeverWrittenThrough) {
    GltfRenderComponent* model = add_model("face_RootNode", {"jaw"});
    handler->register_blend_shape_node("face");
    LandMarkSlot slot;
    fill(slot, {200, {1}});
    slot.named_transforms = {{{"jaw", joint(100, 0, 0)}}};
    slot.blend_shapes = {{{"smile", 1.0f}}};
    run(slot);
    ASSERT_EQ(model->nodes[0].local[3], glm::vec4(1, 0, 0, 1));

    // The model's entity leaves the scene and is deleted; joints and blend shapes keep coming.
    Entity* entity = root->find_entity_by_name("face_RootNode");
    // The entity is marked removed, detached from its parent and deleted. The handler's next
    // writes must find the model again rather than use the earlier pointer.
    entity->mark_removed();
    root->get_binding()->remove_child(entity);
    delete entity;
    run(slot);
    handler->apply_blend_shape_weights({{"smile", 0.5f}});

    // A model of the same name in a new scene is found and posed.
    make_scene("second");
    GltfRenderComponent* again = add_model("face_RootNode", {"jaw"});
    slot.named_transforms = {{{"jaw", joint(0, 300, 0)}}};
    run(slot);
    EXPECT_EQ(again->nodes[0].local[3], glm::vec4(0, 3, 0, 1));
    // The new model gets "smile" 1.0 from this result, not the 0.5 applied while no model existed.
    EXPECT_EQ(again->get_pending_morph_weights(), (std::unordered_map<std::string, float>{{"smile", 1.0f}}));
    // The node name is registered again before applying weights, and the new model then takes the
    // 0.5.
    handler->register_blend_shape_node("face");
    handler->apply_blend_shape_weights({{"smile", 0.5f}});
    EXPECT_EQ(again->get_pending_morph_weights(), (std::unordered_map<std::string, float>{{"smile", 0.5f}}));
}

TEST_F(FaceHandlerTest, ModelsFoundInOneSceneAreForgottenWhenAnotherBecomesCurrent) {
    GltfRenderComponent* first = add_model("face_RootNode", {"jaw"});
    LandMarkSlot slot;
    fill(slot, {200, {1}});
    slot.named_transforms = {{{"jaw", joint(100, 0, 0)}}};
    run(slot);
    ARScene* old_scene = scene;
    make_scene("second");
    GltfRenderComponent* second = add_model("face_RootNode", {"jaw"});
    // First's jaw is reset so the check below can show that the result went only to the second
    // scene's model.
    first->nodes[0].local = glm::mat4(1.0f);
    run(slot);
    EXPECT_EQ(second->nodes[0].local[3], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(first->nodes[0].local, glm::mat4(1.0f));
    // Back to the first: its model is found afresh.
    ARApplication::shared_application()->set_current_scene_by_name("main");
    ASSERT_EQ(ARApplication::shared_application()->get_current_scene(), old_scene);
    run(slot);
    EXPECT_EQ(first->nodes[0].local[3], glm::vec4(1, 0, 0, 1));
}

TEST_F(FaceHandlerTest, RegisteringNodesReadsOnlyTheTablesOwnEntries) {
    // The literal must match the logged line exactly, newline included.
    const char* const k_no_name = "ARFaceDataHandler::register_face_node error, no name!!!\n";
    const struct {
        const char* name;
        int total;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* nodes_on_first_face;
        bool logged;
    } cases[] = {
        {"all named", 2, {{"0", "A"}, {"1", "B"}}, "state:1 nodes:A=0, poses:1 110", false},
        {"a missing name is logged, the others kept", 3, {{"0", "A"}, {"2", "C"}}, "state:1 nodes:A=0, poses:1 110", true},
        {"an empty name is logged", 1, {{"0", ""}}, "state:1 poses:1 full 110", true},
        {"entries past the count and odd keys are not names", 1, {{"1", "B"}, {"00", "C"}, {"+0", "D"}, {"0", "A"}},
         "state:1 nodes:A=0, poses:1 110", false},
        {"a huge count costs one line", 2147483647, {{"0", "A"}}, "state:1 nodes:A=0, poses:1 110", true},
        {"no count registers nothing", 0, {{"0", "A"}}, "state:1 poses:1 full 110", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler = std::make_unique<ARFaceDataHandler>();
        // The log persists across cases, so only lines added by this registration are counted.
        const size_t lines_before = log.matching(k_no_name).size();
        MapData table;
        table.put_int("total_face_num", c.total);
        for (const auto& [key, name] : c.entries) table.put_string(key, name);
        handler->register_face_node(&table);
        EXPECT_EQ(handler->get_face_node_count(), c.total);
        EXPECT_EQ(log.matching(k_no_name).size() - lines_before, c.logged ? 1u : 0u);
        EXPECT_EQ(summary(run(FaceFrame{200, {1}})), c.nodes_on_first_face);
    }
}

// The per-frame step over the landmark store's current slot.
class FaceStoreTest : public FaceHandlerTest {
protected:
    void publish() {
        FacePoseRecord pose{};
        // Indices 0, 5, 10 and 15 are the diagonal of a 4×4 matrix, so the head pose is the
        // identity.
        pose.head_pose[0] = pose.head_pose[5] = pose.head_pose[10] = pose.head_pose[15] = 1;
        FaceResult result{};
        result.status = 200;
        result.face_ids = {1};
        result.poses = {&pose};
        // Each publish bumps the stamp, so the store sees it as a new result.
        LandMark::get_instance()->set_face_data(&result, 0, 0, 0, ++stamp);
    }
    LandMarkSlot* slot() { return LandMark::get_instance()->get_current_face_result(); }
    int64_t stamp = 0;
};

TEST_F(FaceStoreTest, EachCompleteResultIsSentOnceAndNeverWhileACaseLoads) {
    // No result has been published yet, so nothing is sent.
    handler->update_face_data();
    EXPECT_TRUE(sent.empty());

    publish();
    handler->update_face_data();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(summary(sent[0]), "state:1 poses:1 110");
    // Sending marks the slot consumed, and a second update finds nothing new.
    EXPECT_TRUE(slot()->consumed());
    EXPECT_EQ(slot()->state(), LandMarkSlot::COMPLETE);
    handler->update_face_data();
    EXPECT_EQ(sent.size(), 1u);

    publish();
    // While the controller is interrupted, the complete result is neither sent nor consumed.
    ARApplicationController::get_instance()->interrupt();
    handler->update_face_data();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(slot()->consumed());
    EXPECT_EQ(slot()->state(), LandMarkSlot::COMPLETE);
    // The loading is over (a fresh controller): the result left waiting is taken now.
    ARApplicationController::destroy_instance();
    make_scene();
    handler->update_face_data();
    ASSERT_EQ(sent.size(), 2u);
    // The waiting result is sent after a fresh controller and scene exist. Tracking already
    // started in this handler, so no state is reported.
    EXPECT_EQ(summary(sent[1]), "poses:1 100");
}

// Several face nodes switch the beauty-makeup filter off; it comes on again with the application.
using FaceMakeupFilterTest = MakeupFilterTest;

TEST_F(FaceMakeupFilterTest, TwoFaceNodesSwitchTheMakeupOffUntilTheApplicationGoes) {
    ARFaceDataHandler* handler = ARApplication::shared_application()->get_face_data_handler();
    ASSERT_NE(handler, nullptr);
    MapData one;
    one.put_int("total_face_num", 1);
    one.put_string("0", "A");
    handler->register_face_node(&one);
    // A single face node leaves the makeup filter on. Registering two nodes turns it off.
    EXPECT_EQ(makeup_enabled(), 1);
    MapData two;
    two.put_int("total_face_num", 2);
    two.put_string("0", "A");
    two.put_string("1", "B");
    handler->register_face_node(&two);
    EXPECT_EQ(makeup_enabled(), 0);
    // Destroying the controller turns the makeup filter back on.
    ARApplicationController::destroy_instance();
    EXPECT_EQ(makeup_enabled(), 1);
}

}  // namespace
}  // namespace ae::test

/*
 * Tests three ARScene loading paths in isolation. The first is which user interaction switches are
 * sent through the port and which stay inside the engine. The others are how cancel_loading
 * reaches both the scene's loader and the process-wide model reader flag, and how
 * add_node_to_batch files children that carry a batch number.
 */
#include <cJSON.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/loader/batch/batch.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/warpper/ar_scene.h"
#include "support/recording_port.h"

namespace ae {
namespace {

TEST(ARSceneLoadingTest, InteractionChangesAreSentButTheEngineOnlyOnes) {
    test::RecordingPort port;
    ARScene scene;
    scene.set_user_interaction_config("disable_single_finger_scroll", true);
    // Only the first switch sends a message, and its disable_scroll entry is set, so the
    // single-finger name is carried under that key.
    ASSERT_EQ(port.types(), (std::vector<int>{11}));
    EXPECT_EQ(port.sent[0].data.get_int_or("disable_scroll", -1), 1);
    scene.set_user_interaction_config("enable_touch_zone", true);
    scene.set_user_interaction_config("disable_accompany", true);
    EXPECT_EQ(port.sent.size(), 1u) << "engine-only switches send nothing";
    EXPECT_EQ(scene.get_user_interaction_config().enable_touch_zone, 1);
    EXPECT_EQ(scene.get_user_interaction_config().disable_swipe, 0);
}

TEST(ARSceneLoadingTest, CancelSetsTheLoaderAndTheModelReader) {
    ARScene scene;
    scene.set_loader(std::make_unique<SceneLoader>(nullptr));
    scene.cancel_loading();
    EXPECT_TRUE(scene.get_loader()->cancelled);
    EXPECT_TRUE(g_model_load_cancelled.load());
}

TEST(ARSceneLoadingTest, BatchedChildrenAreFiledUnderTheirParent) {
    cJSON* entry = cJSON_Parse(R"({"name":"top","type":"group","children":[{"name":"now"},{"name":"later","type":"group","batchNum":4}]})");
    auto node = NodeInitialData::create(entry);
    cJSON_Delete(entry);
    ARScene scene;
    // Only the child with batchNum 4 is filed, into batch 4 under its parent's name; the child
    // without a batch number is not filed.
    scene.add_node_to_batch(0, "", node);
    ASSERT_EQ(scene.get_batches().size(), 1u);
    const Batch& batch = *scene.get_batches()[0];
    EXPECT_EQ(batch.get_id(), 4u);
    ASSERT_EQ(batch.get_nodes().size(), 1u);
    EXPECT_EQ(batch.get_nodes()[0].parent_name, "top");
    EXPECT_EQ(batch.get_nodes()[0].node->_name, "later");
}

}  // namespace
}  // namespace ae

// Batches of scene nodes loaded after a platform download, on real IO and render threads: the
// download request and its replies, the progress and results a batch reports and in which order,
// where its nodes land in the scene, restarting, cancelling, and scenes and batches that go away
// while others still wait or load.
#include "engine/loader/batch/batch.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/utils/download_request.h"
#include "engine/loader/scene_load_fixture.h"
#include "engine/loader/scene_loader.h"
#include "engine/rendering/pod/model_load_cancel.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/entity.h"
#include "engine/warpper/ar_scene.h"
#include "engine/loader/batch/platform_fixture.h"
#include "engine/rendering/pod/pod_file_fixture.h"

namespace ae::test {
namespace {

using Seen = std::vector<std::string>;

// Each test points the resource manager at a temporary folder holding a minimal POD model and
// answers downloads through the threaded platform; teardown requires both threads to settle before
// the world host is unset.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_world_host(&host);
        ResourceManager::get_instance()->set_base_path(folder.path() + "/");
        const std::vector<uint8_t> model = minimal_pod_file();
        folder.write_file("res/model.pod", std::string(model.begin(), model.end()));
    }
    void TearDown() override {
        EXPECT_TRUE(platform.settle());
        set_world_host(nullptr);
    }

    // A scene loaded from that node list, keeping its loader as an added scene does.
    std::unique_ptr<ARScene> load(const std::string& nodes, const std::string& file = "scene.json") {
        // The node list is wrapped as the scene file's "nodeList".
        folder.write_file(file, R"({"nodeList": )" + nodes + "}");
        auto loader = std::make_unique<SceneLoader>([] { return std::make_unique<ARScene>(); });
        std::unique_ptr<SceneLoadTarget> loaded = loader->load_scene(file, "common_config.json");
        EXPECT_NE(loaded, nullptr);
        // The loader's factory makes ARScene objects, so the loaded target is one.
        std::unique_ptr<ARScene> scene(static_cast<ARScene*>(loaded.release()));
        // The scene keeps its loader; batch loads fail without one, as the loader-less test shows.
        if (scene) scene->set_loader(std::move(loader));
        return scene;
    }
    // Gives "(missing)" for an absent entity, "(root)" for one under the scene root, otherwise the
    // parent's name.
    static std::string parent_of(const ARScene& scene, const std::string& name) {
        const Entity* entity = scene.find_entity_by_name(name);
        if (!entity) return "(missing)";
        return entity->get_parent() == scene.get_root_entity() ? "(root)" : entity->get_parent()->get_name();
    }

    LoaderWorldHost host;
    TempDir folder;
    ThreadedPlatform platform;
    Reports reports;
};

// "top" loads with the scene; "model" waits for batch 3.
constexpr const char* k_pod_batch =
    R"([{"type": "group", "name": "top"}, {"type": "pod", "name": "model", "batchNum": 3, "meshFileName": "res/model.pod"}])";

TEST_F(BatchTest, APodBatchDownloadsThenBuildsWithItsProgress) {
    auto scene = load(k_pod_batch);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->find_entity_by_name("model"), nullptr) << "batched nodes wait for their batch";
    Batch* batch = scene->get_batch(3);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->get_status(), "unstarted");
    ASSERT_TRUE(scene->load_batch(3, reports.on_result(), reports.on_progress()));
    ASSERT_EQ(platform.asks().size(), 1u);
    EXPECT_EQ(platform.asks()[0].request_id, "batch3");
    EXPECT_EQ(platform.asks()[0].need_progress, 1);
    EXPECT_FALSE(platform.asks()[0].has_res_path);
    EXPECT_EQ(batch->get_state(), BATCH_DOWNLOADING);
    EXPECT_EQ(batch->get_status(), "downloading");

    // The download fills the first half: 37 percent is 18.5, reported truncated as 18.
    platform.progress("batch3", 37);
    EXPECT_EQ(reports.seen(), Seen{"p18"});
    EXPECT_FLOAT_EQ(batch->get_progress(), 18.5f);
    // The result starts the load on the IO thread, which reports the second half up to 100, so the
    // test waits for the result.
    platform.result("batch3", 0);
    ASSERT_TRUE(reports.wait_for("r0"));
    EXPECT_EQ(reports.seen(), (Seen{"p18", "p98", "p100", "r0"}));
    EXPECT_EQ(batch->get_state(), BATCH_FINISHED);
    EXPECT_EQ(batch->get_status(), "loding finish");
    EXPECT_FLOAT_EQ(batch->get_progress(), 100.0f);
    ASSERT_EQ(parent_of(*scene, "model"), "(root)");
    EXPECT_FALSE(scene->find_entity_by_name("model")->get_children().empty()) << "the model's tree hangs under its node";
}

TEST_F(BatchTest, AFailedDownloadReportsItsCodeAndMayStartAgain) {
    auto scene = load(k_pod_batch);
    Batch* batch = scene->get_batch(3);
    ASSERT_TRUE(scene->load_batch(3, reports.on_result(), reports.on_progress()));
    // A failed download reports its code with no progress, returns the batch to unstarted, and
    // lets it start again with the same request id.
    platform.result("batch3", 5);
    EXPECT_EQ(reports.seen(), Seen{"r5"});
    EXPECT_EQ(batch->get_state(), BATCH_UNSTARTED);
    EXPECT_EQ(batch->get_status(), "download failed");
    ASSERT_TRUE(scene->load_batch(3, reports.on_result(), reports.on_progress()));
    ASSERT_EQ(platform.asks().size(), 2u);
    EXPECT_EQ(platform.asks()[1].request_id, "batch3");
    platform.result("batch3", 0);
    EXPECT_TRUE(reports.wait_for("r0"));
}

TEST_F(BatchTest, AStartedBatchIgnoresFurtherStarts) {
    auto scene = load(k_pod_batch);
    Batch* batch = scene->get_batch(3);
    Reports later;
    ASSERT_TRUE(scene->load_batch(3, reports.on_result(), reports.on_progress()));
    scene->load_batch(3, later.on_result(), later.on_progress());
    EXPECT_EQ(platform.asks().size(), 1u) << "downloading";

    // With the IO thread held, the result leaves the batch loading, so the next start meets a
    // loading batch.
    platform.io.hold();
    platform.result("batch3", 0);
    EXPECT_EQ(batch->get_state(), BATCH_LOADING);
    scene->load_batch(3, later.on_result(), later.on_progress());
    EXPECT_EQ(platform.asks().size(), 1u) << "loading";
    platform.io.release();

    ASSERT_TRUE(reports.wait_for("r0"));
    EXPECT_TRUE(platform.settle());
    scene->load_batch(3, later.on_result(), later.on_progress());
    EXPECT_EQ(platform.asks().size(), 1u) << "finished";
    EXPECT_TRUE(platform.settle());
    EXPECT_TRUE(later.seen().empty());
    // An unknown batch number makes load_batch return false.
    EXPECT_FALSE(scene->load_batch(4, later.on_result(), later.on_progress())) << "no such batch";
}

TEST_F(BatchTest, BuiltNodesHangUnderTheirParents) {
    auto scene = load(R"([{"type": "group", "name": "top", "children": [{"type": "group", "name": "kid", "batchNum": 2}]},
                          {"type": "group", "name": "holder", "batchNum": 2, "children": [{"type": "group", "name": "inner", "batchNum": 2}]}])");
    Batch* batch = scene->get_batch(2);
    ASSERT_NE(batch, nullptr);
    cJSON* orphan = cJSON_Parse(R"({"type": "group", "name": "orphan"})");
    // A node whose parent "nobody" is not in the scene; it is given its JSON as the loaded nodes
    // are.
    batch->add_node("nobody", NodeInitialData::create(orphan));
    batch->get_nodes().back().node->_pending_json = orphan;
    ASSERT_EQ(batch->get_nodes().size(), 4u);
    // Holder comes before inner in build order, so inner's parent exists when inner is attached.
    EXPECT_LT(batch->get_nodes()[1].order, batch->get_nodes()[2].order);
    ASSERT_TRUE(scene->load_batch(2, reports.on_result(), reports.on_progress()));
    platform.result("batch2", 0);
    ASSERT_TRUE(reports.wait_for("r0"));
    EXPECT_EQ(parent_of(*scene, "kid"), "top");
    EXPECT_EQ(parent_of(*scene, "holder"), "(root)");
    EXPECT_EQ(parent_of(*scene, "inner"), "holder") << "the parent is attached first";
    EXPECT_EQ(parent_of(*scene, "orphan"), "(root)") << "a parent the scene lacks";
    // Four weights and one: 50 + (k * 100 / 5) / 2 after the k-th node, then the finish.
    EXPECT_EQ(reports.seen(), (Seen{"p60", "p70", "p80", "p90", "p100", "r0"}));
}

TEST_F(BatchTest, FindNodeGivesTheBatchOfAMatchingNode) {
    Batch empty(7);
    // An empty batch finds nothing and gives -1; a match gives the batch's number, not the node's
    // index.
    EXPECT_EQ(empty.find_node([](const BatchNode&) { return true; }), -1);
    auto scene = load(R"([{"type": "group", "name": "a", "batchNum": 5}, {"type": "group", "name": "b", "batchNum": 5, "offScreenGuidanceNodeConfig": {"offScreenGuidanceTarget": 1}}])");
    const Batch& batch = *scene->get_batch(5);
    EXPECT_EQ(batch.find_node([](const BatchNode& node) { return node.node->_name == "b"; }), 5);
    EXPECT_EQ(batch.find_node([](const BatchNode& node) { return node.node->_name == "c"; }), -1);
}

TEST_F(BatchTest, TheGuidanceTargetComesWithItsBatch) {
    auto scene = load(R"([{"type": "group", "name": "a", "batchNum": 1},
                          {"type": "group", "name": "far", "batchNum": 2, "offScreenGuidanceNodeConfig": {"offScreenGuidanceTarget": 1}}])");
    // The guidance batch is the one holding the node with offScreenGuidanceTarget, and its name
    // appears only once that batch is loaded.
    EXPECT_EQ(scene->get_guidance_batch(), 2);
    ASSERT_TRUE(scene->load_batch(1, reports.on_result(), reports.on_progress()));
    platform.result("batch1", 0);
    ASSERT_TRUE(reports.wait_for("r0"));
    EXPECT_EQ(scene->get_guidance_target_name(), "");
    Reports second;
    ASSERT_TRUE(scene->load_batch(2, second.on_result(), second.on_progress()));
    platform.result("batch2", 0);
    ASSERT_TRUE(second.wait_for("r0"));
    EXPECT_EQ(scene->get_guidance_target_name(), "far");
}

TEST_F(BatchTest, WithoutALoaderTheLoadFails) {
    ARScene scene;
    cJSON* entry = cJSON_Parse(R"({"type": "group", "name": "g"})");
    auto node = NodeInitialData::create(entry);
    node->_pending_json = entry;
    // The scene has no loader, so after the download the load fails with -1, no progress, and no
    // entity.
    scene.add_node_to_batch(1, "", node);
    ASSERT_TRUE(scene.load_batch(1, reports.on_result(), reports.on_progress()));
    platform.result("batch1", 0);
    ASSERT_TRUE(reports.wait_for("r-1"));
    EXPECT_EQ(reports.seen(), Seen{"r-1"});
    EXPECT_EQ(scene.get_batch(1)->get_status(), "loading failed");
    EXPECT_EQ(scene.find_entity_by_name("g"), nullptr);
}

TEST_F(BatchTest, ACancelWhileLoadingStopsAtTheNextNodeAndReportsNothingMore) {
    std::string nodes = "[";
    for (int i = 0; i < 40; ++i) nodes += std::string(i ? "," : "") + R"({"type": "group", "name": "n)" + std::to_string(i) + R"(", "batchNum": 1})";
    auto scene = load(nodes + "]");
    Batch* batch = scene->get_batch(1);
    bool cancelled = false;
    // The first node's progress, on the render thread, cancels while the IO thread builds on.
    ASSERT_TRUE(scene->load_batch(1, reports.on_result(), [&](int percent) {
        if (cancelled) return;
        cancelled = true;
        reports.on_progress()(percent);
        batch->cancel();
    }));
    platform.result("batch1", 0);
    EXPECT_TRUE(platform.settle());
    EXPECT_EQ(reports.seen(), Seen{"p51"});
    EXPECT_TRUE(batch->is_cancelled());
    // The cancelled batch stays loading, and the cancel reaches the scene's loader and the global
    // model-load flag.
    EXPECT_EQ(batch->get_state(), BATCH_LOADING);
    EXPECT_TRUE(scene->get_loader()->cancelled);
    EXPECT_TRUE(g_model_load_cancelled.load());
    EXPECT_EQ(scene->find_entity_by_name("n0"), nullptr) << "nothing is attached to the scene";
}

TEST_F(BatchTest, DestroyingOneBatchLeavesTheOthersTheirResults) {
    auto first = load(R"([{"type": "group", "name": "a", "batchNum": 1}])", "first.json");
    auto second = load(R"([{"type": "group", "name": "b", "batchNum": 1}])", "second.json");
    Reports gone;
    Reports script;
    ASSERT_TRUE(first->load_batch(1, gone.on_result(), gone.on_progress()));
    ASSERT_TRUE(second->load_batch(1, reports.on_result(), reports.on_progress()));
    // A script download shares the platform with the two batches; its progress is reported as
    // sent, not halved.
    start_download_request("res/extra.png", script.on_result(), script.on_progress());
    // The first scene is destroyed before any reply, so replies for "batch1" reach only the second
    // scene's batch.
    first.reset();
    const std::string script_id = platform.asks().at(2).request_id;
    platform.progress(script_id, 40);
    // 10 percent of the download reports 5; the single node then gives 50 + (100 / 2) / 2 = 75,
    // then 100 and the result.
    platform.progress("batch1", 10);
    platform.result("batch1", 0);
    platform.result(script_id, 0);
    ASSERT_TRUE(reports.wait_for("r0"));
    EXPECT_EQ(script.seen(), (Seen{"p40", "r0"}));
    EXPECT_EQ(reports.seen(), (Seen{"p5", "p75", "p100", "r0"}));
    EXPECT_TRUE(gone.seen().empty());
    EXPECT_EQ(parent_of(*second, "b"), "(root)");
}

TEST_F(BatchTest, AFailureAfterTheCancelIsNotReported) {
    auto scene = load(k_pod_batch);
    ASSERT_TRUE(scene->load_batch(3, reports.on_result(), reports.on_progress()));
    // Cancelled while downloading, so neither the later progress nor the failure code is reported.
    scene->get_batch(3)->cancel();
    platform.progress("batch3", 50);
    platform.result("batch3", 5);
    EXPECT_TRUE(reports.seen().empty());
}

TEST_F(BatchTest, AScenesDestroyedDuringTheirLoadsLeaveTheLoadsHarmless) {
    std::string nodes = "[";
    for (int i = 0; i < 30; ++i) nodes += std::string(i ? "," : "") + R"({"type": "group", "name": "n)" + std::to_string(i) + R"(", "batchNum": 1})";
    nodes += "]";
    // Destroyed at once, after some nodes, and after the whole load (30 nodes, 100, the result):
    // the render jobs, the IO job and the test thread meet the scene at different points.
    for (size_t reports_first : {0, 1, 10, 32}) {
        SCOPED_TRACE(reports_first);
        Reports seen;
        auto scene = load(nodes);
        ASSERT_TRUE(scene->load_batch(1, seen.on_result(), seen.on_progress()));
        platform.result("batch1", 0);
        // A count of 0 returns at once, so that round destroys the scene before any report; 32
        // waits for the whole load.
        EXPECT_TRUE(seen.wait_for_count(reports_first));
        scene.reset();
        EXPECT_TRUE(platform.settle());
        // Whatever the point of destruction, no failure is reported.
        for (const std::string& report : seen.seen()) EXPECT_NE(report, "r-1");
        // Cleared so each round starts with the flag false.
        g_model_load_cancelled.store(false);
    }
}

}  // namespace
}  // namespace ae::test

/*
 * Drives FilterManager end to end: each test builds a graph of filters by id, renders frames from
 * an input source into an output texture, and reads that texture back to compare pixels. The
 * fixture makes both 8×8 textures on the GL thread and hands them to make_source_and_output.
 * TearDown releases the manager singleton before the textures and only then runs the base
 * teardown. HookFilter runs a test job inside a filter's update, so wiring, reset and release can
 * be called from within a render. The tests check pixel flow, the input order of a two-input
 * filter, pipeline and manager reset, creation racing with property writes, and failure logging.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/bridge/array_data.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/gl_objects/texture_object.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::FilterManager;
using ae::TextureObject;
using ae::test::flipped;
using ae::test::fragment_shader;
using ae::test::make_texture;
using ae::test::position_image;

// Side of the square input and output textures: 8×8 pixels, so 64 pixels and 256 RGBA bytes each.
constexpr int kSize = 8;

// A filter that runs a job of the test inside its frame step, as a frame script does.
class HookFilter : public Filter {
public:
    // Runs the job before the normal draw of this frame.
    void update(long long pts) override {
        if (hook) {
            // The job is moved out and hook is cleared before it is called. Each assignment
            // therefore runs once, and a job that assigns a new hook keeps that new hook.
            std::function<void()> job = std::move(hook);
            hook = nullptr;
            job();
        }
        Filter::update(pts);
    }
    // Job for the next update; while it is empty, update only draws.
    std::function<void()> hook;
};

// Copies the strings in index order, so whole lists can be compared with EXPECT_EQ.
std::vector<std::string> names_of(const ae::ArrayData& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.get_size(); ++i) names.push_back(list.get_string(i));
    return names;
}

class FilterGraphTest : public ae::test::PipelineTest {
protected:
    // Textures must be made inside on_gl. The output starts as all zero bytes, so any nonzero
    // pixel read later was drawn by a render.
    void SetUp() override {
        PipelineTest::SetUp();
        on_gl([this] {
            input = make_texture(kSize, kSize, position_image(kSize, kSize));
            output = make_texture(kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0));
        });
        make_source_and_output(input, output);
    }
    void TearDown() override {
        // The manager singleton is released before the textures it was given are freed on the GL
        // thread.
        FilterManager::release_instance();
        on_gl([this] {
            input->release(true);
            output->release(true);
        });
        PipelineTest::TearDown();
    }
    // With reuse true the filter is made as a global one, which the reset test shows surviving
    // reset_pipeline. Returns the new id, or an empty string on failure.
    std::string shader_filter(const std::string& name, const std::string& body, int inputs = 1, bool reuse = false) {
        return manager->create_filter_by_fragment_shader("Shader", name, fragment_shader(body, inputs), inputs, reuse);
    }
    // The filter is built and compiled on the GL thread with a pass-through shader and then
    // registered with false (not global). The raw pointer is returned through out so the test can
    // set its hook.
    std::string hook_filter(const std::string& name, HookFilter** out) {
        HookFilter* filter = nullptr;
        on_gl([&] {
            filter = new HookFilter();
            filter->init_with_fragment_shader_string(fragment_shader("gl_FragColor = c0;"), 1);
            filter->set_filter_type("Hook");
            filter->set_filter_name(name);
        });
        *out = filter;
        return manager->add_filter_to_list(filter, false);
    }
    std::vector<uint8_t> output_pixels() {
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = ae::test::read_texture(output); });
        return pixels;
    }

    TextureObject* input = nullptr;
    TextureObject* output = nullptr;
};

// Expected pixels are the position image with each colour channel replaced by 255 minus itself and
// alpha kept. For example, (40, 80, 120, 255) becomes (215, 175, 135, 255).
TEST_F(FilterGraphTest, CameraThroughAFilterToTheOutputTexture) {
    const std::string invert = shader_filter("invert", "gl_FragColor = vec4(1.0 - c0.rgb, c0.a);");
    ASSERT_TRUE(manager->connect_filter_to_camera(invert));
    ASSERT_TRUE(manager->connect_filter_to_output(invert));
    manager->render(5);

    std::vector<uint8_t> expected = position_image(kSize, kSize);
    for (size_t i = 0; i < expected.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) expected[i + c] = static_cast<uint8_t>(255 - expected[i + c]);
    }
    // The expected image goes through flipped before the comparison with the read-back.
    EXPECT_EQ(output_pixels(), flipped(expected, kSize, kSize));
    EXPECT_EQ(names_of(manager->get_filter_name_list()), (std::vector<std::string>{"invert"}));
}

// Connection order sets input slots: a→c is connected first, so a is c0, and b→c second, so b is
// c1. b ignores its input and draws green. c then outputs (c0.r, c1.g, c0.g, 1) = (1, 1, 0, 1),
// which is (255, 255, 0, 255).
TEST_F(FilterGraphTest, SourcesFeedATwoInputFilterInTheOrderConnected) {
    const std::string a = shader_filter("a", "gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);");
    const std::string b = shader_filter("b", "gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);");
    const std::string c = shader_filter("c", "gl_FragColor = vec4(c0.r, c1.g, c0.g, 1.0);", 2);
    const std::string idle = shader_filter("idle", "gl_FragColor = c0;");
    ASSERT_TRUE(manager->connect_filter_to_camera(a));
    ASSERT_TRUE(manager->connect_filters_by_id(a, b));
    ASSERT_TRUE(manager->connect_filters_by_id(a, c));
    ASSERT_TRUE(manager->connect_filters_by_id(b, c));
    ASSERT_TRUE(manager->connect_filter_to_output(c));
    // A well-formed id that names no filter makes the connection fail.
    EXPECT_FALSE(manager->connect_filters_by_id(a, "Shader.gone.1"));
    manager->render(5);

    // Red from a at input 0, green from b at input 1.
    EXPECT_EQ(output_pixels(), ae::test::solid(kSize * kSize, 255, 255, 0, 255));
    // The idle filter feeds nothing and is not listed.
    EXPECT_EQ(names_of(manager->get_filter_name_list()), (std::vector<std::string>{"a", "b", "c"}));

    // Disconnecting removes the a→b edge from a's target list.
    ASSERT_TRUE(manager->disconnect_filters_by_id(a, b));
    EXPECT_FALSE(manager->get_filter_by_id(a)->has_target(manager->get_filter_by_id(b)));
    (void)idle;
}

// A filter made with reuse true is global; one made without it is a case filter.
TEST_F(FilterGraphTest, ResetPipelineKeepsGlobalFiltersUnwiredAndDropsCaseFilters) {
    const std::string global = shader_filter("global", "gl_FragColor = c0;", 1, true);
    const std::string local = shader_filter("local", "gl_FragColor = c0;");
    ASSERT_TRUE(manager->connect_filter_to_camera(global));
    ASSERT_TRUE(manager->connect_filters_by_id(global, local));
    ASSERT_TRUE(manager->connect_filter_to_output(local));
    EXPECT_EQ(names_of(manager->get_filter_name_list()), (std::vector<std::string>{"global", "local"}));
    // Only local, the filter connected to the output, is listed here, while the name list above
    // also holds global.
    EXPECT_EQ(manager->get_connected_filter_ids(), (std::vector<std::string>{local}));

    // After the reset the global filter still exists but is cut from the source, and the case
    // filter and the name list are gone.
    manager->reset_pipeline();
    EXPECT_NE(manager->get_filter_by_id(global), nullptr);
    EXPECT_EQ(manager->get_filter_by_id(local), nullptr);
    EXPECT_TRUE(names_of(manager->get_filter_name_list()).empty());
    EXPECT_FALSE(manager->get_input_source()->has_target(manager->get_filter_by_id(global)));
    manager->render(6);  // nothing is wired, nothing is drawn, nothing is freed twice

    // The reset runs once for the life of the manager.
    manager->reset_filter_manager();
    // reset_filter_manager drops global filters and the input source too. A target made afterwards
    // survives a second call, so the count below is 1.
    EXPECT_EQ(manager->get_filter_by_id(global), nullptr);
    EXPECT_EQ(manager->get_input_source(), nullptr);
    ASSERT_FALSE(manager->create_output_target(output, ae::ROTATION_NONE, ae::FILL_MODE_FIT).empty());
    manager->reset_filter_manager();
    EXPECT_EQ(manager->get_output_targets().size(), 1u);

    // A fresh instance starts with no source, no targets and none of the old filters.
    FilterManager::release_instance();
    manager = FilterManager::get_instance();
    EXPECT_EQ(manager->get_input_source(), nullptr);
    EXPECT_TRUE(manager->get_output_targets().empty());
    EXPECT_EQ(manager->get_filter_by_id(global), nullptr);
}

// Frame scripts wire and tear down from inside a filter's update, on the render thread.
TEST_F(FilterGraphTest, WiringAndTeardownFromInsideTheFrame) {
    HookFilter* hook = nullptr;
    const std::string hook_id = hook_filter("hook", &hook);
    const std::string other = shader_filter("other", "gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);");
    ASSERT_TRUE(manager->connect_filter_to_camera(hook_id));

    // The job wires hook→other→output during render 1. The edge is visible after that frame, and
    // render 2 draws other's solid blue (0, 0, 255, 255), whatever its input.
    hook->hook = [&] {
        EXPECT_TRUE(manager->connect_filters_by_id(hook_id, other));
        EXPECT_TRUE(manager->connect_filter_to_output(other));
    };
    manager->render(1);
    EXPECT_TRUE(hook->has_target(manager->get_filter_by_id(other)));
    manager->render(2);
    EXPECT_EQ(output_pixels(), ae::test::solid(kSize * kSize, 0, 0, 255, 255));

    // The pipeline is reset from inside hook's own update; hook is a case filter, so it is removed
    // while it is running.
    hook->hook = [&] { manager->reset_pipeline(); };
    manager->render(3);
    EXPECT_EQ(manager->get_filter_by_id(hook_id), nullptr);

    const std::string again = hook_filter("again", &hook);
    ASSERT_TRUE(manager->connect_filter_to_camera(again));
    // The singleton is released from inside a frame. The fixture pointer must then be fetched
    // again, and the new instance holds neither the source nor the filter.
    hook->hook = [] { FilterManager::release_instance(); };
    manager->render(4);
    manager = FilterManager::get_instance();
    EXPECT_EQ(manager->get_input_source(), nullptr);
    EXPECT_EQ(manager->get_filter_by_id(again), nullptr);
}

// A second thread makes 100 case filters named "made" while the GL thread toggles is_enable on a
// global filter. The loop runs until both the creator is done and at least 100 writes have been
// made.
TEST_F(FilterGraphTest, CreationOnOneThreadWhileTheRenderThreadWritesProperties) {
    const std::string target = shader_filter("target", "gl_FragColor = c0;", 1, true);
    std::atomic<bool> done{false};
    std::thread creator([&] {
        for (int round = 0; round < 100; ++round) {
            EXPECT_FALSE(manager->create_filter("Tex2DFilter", "made", false).empty());
        }
        done = true;
    });
    int writes = 0;
    while (!done || writes < 100) {
        on_gl([&] { EXPECT_TRUE(manager->update_property_int(target, "is_enable", writes % 2)); });
        ++writes;
    }
    creator.join();
    // Each creation under the same case name replaces the previous one, as the registry tests
    // show, so one "made" filter resolves at the end.
    EXPECT_NE(manager->get_filter_id_by_name("made", false), "");
}

TEST_F(FilterGraphTest, WiringFailures) {
    // Warnings and errors are switched on so that LogCapture sees the messages checked below.
    ae::test::enable_log_levels({LEVEL_WARN, LEVEL_ERROR});
    const std::string id = shader_filter("f", "gl_FragColor = c0;");
    ae::test::LogCapture log;
    EXPECT_FALSE(manager->connect_filter_to_output("Shader.none.1"));
    EXPECT_TRUE(log.contains("[connect_filter_to_output] : filter node is nullptr for Shader.none.1 !\n"));
    EXPECT_FALSE(manager->connect_filter_to_camera("Shader.none.1"));
    // Once the input source is destroyed, even a valid filter id cannot be connected to the
    // camera.
    manager->destroy_input_source();
    EXPECT_FALSE(manager->connect_filter_to_camera(id));
    EXPECT_TRUE(log.contains(":) [connect_filter_to_camera] : camera is nullptr !\n\n"));
    // An id without the dotted form fails the disconnect as well.
    EXPECT_FALSE(manager->disconnect_filters_by_id(id, "bad"));
}

}  // namespace

/*
 * Tests property registration and writes through FilterManager: type checks on writes,
 * first-registration-wins, statistics events sent to the platform port, copying of arrays, and
 * writes from another thread reaching the draw. make() creates a pass-through filter of a chosen
 * type and name and clears the port. events() then returns only the statistics messages sent after
 * that, as (type, action id) pairs. Which writes send an event depends on the filter's type, its
 * name and the property, as the first test traces.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/math/ar_mat33.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::FilterManager;
using ae::PropertyHelper;
using ae::test::PipelineTest;

using Events = std::vector<std::pair<std::string, std::string>>;

class FilterPropertiesTest : public PipelineTest {
protected:
    // The type and name are chosen per test because the statistics cases below differ for
    // LUTFilter, caseSplitFilter, SkinFilter and FaceFilter.
    std::string make(const std::string& type, const std::string& name) {
        const std::string id =
            manager->create_filter_by_fragment_shader(type, name, ae::test::fragment_shader("gl_FragColor = c0;"), 1, false);
        EXPECT_FALSE(id.empty());
        // Discards the messages sent on creation, so events() starts from the writes alone.
        port.sent.clear();
        return id;
    }
    // Reads and registrations here go straight to the filter's PropertyHelper instead of through
    // the manager.
    PropertyHelper* helper(const std::string& id) { return manager->get_filter_by_id(id)->get_property_helper(); }

    // The statistics events sent since the last call, as (type, action id).
    Events events() {
        Events result;
        // Every event must carry exactly three fields with action_id filter_statistics. Other
        // message types on the port are ignored, and the port is cleared after reading.
        for (const auto& message : port.of_type(ae::AR_MSG_EVENT)) {
            EXPECT_EQ(message.data.get_size(), 3);
            EXPECT_EQ(message.data.get_string("action_id"), "filter_statistics");
            result.emplace_back(message.data.get_string("type"), message.data.get_string("filter_action_id"));
        }
        port.sent.clear();
        return result;
    }
};

TEST_F(FilterPropertiesTest, StatisticsGoBeforeTheWriteAndFollowTheRules) {
    const std::string lut = make("LUTFilter", "globalLutFilter");
    ASSERT_TRUE(manager->register_property_string(lut, "res_path", "", "look"));
    // A write of res/lut/warm.png reports the file's base name, "warm", with event_filter_switch.
    EXPECT_TRUE(manager->update_property_string(lut, "res_path", "res/lut/warm.png"));
    EXPECT_EQ(events(), (Events{{"event_filter_switch", "warm"}}));
    // Each of these values is written successfully but sends no event.
    for (const char* no_base : {"warm.png", "/warm.png", "res/.png", "res.d/lut"}) {
        EXPECT_TRUE(manager->update_property_string(lut, "res_path", no_base));
        EXPECT_EQ(events(), Events{}) << no_base;
    }
    // A path write reports under any name, by its unresolved value, and stores it resolved.
    ae::ResourceManager::get_instance()->set_base_path("/case/");
    ASSERT_TRUE(manager->register_property_string(lut, "other", "", ""));
    // update_property_path reports "cold" even under the name "other". It stores the value
    // resolved against the base path: "/case/" + "res/lut/cold.png" = "/case/res/lut/cold.png".
    EXPECT_TRUE(manager->update_property_path(lut, "other", "res/lut/cold.png"));
    EXPECT_EQ(events(), (Events{{"event_filter_switch", "cold"}}));
    std::string stored;
    EXPECT_TRUE(helper(lut)->get_property("other", stored));
    EXPECT_EQ(stored, "/case/res/lut/cold.png");
    ASSERT_TRUE(manager->register_property_float(lut, "intensity", 0, ""));
    // Two equal writes of 0.5 send one event with the property name.
    EXPECT_TRUE(manager->update_property_float(lut, "intensity", 0.5f));
    EXPECT_TRUE(manager->update_property_float(lut, "intensity", 0.5f));
    EXPECT_EQ(events(), (Events{{"event_filter_switch", "intensity"}}));

    // The split report goes out also when the write fails.
    const std::string split = make("caseSplitFilter", "split");
    // split_type is not registered, so the write fails, yet event_split_on with the value "2" is
    // still sent.
    EXPECT_FALSE(manager->update_property_int(split, "split_type", 2));
    EXPECT_EQ(events(), (Events{{"event_split_on", "2"}}));
    // An unregistered string write also fails and still sends event_filter_switch with "000000".
    EXPECT_FALSE(manager->update_property_string(split, "anything", "x"));
    EXPECT_EQ(events(), (Events{{"event_filter_switch", "000000"}}));

    const std::string skin = make("SkinFilter", "skin");
    ASSERT_TRUE(manager->register_property_float(skin, "intensity_smooth", 0, ""));
    ASSERT_TRUE(manager->register_property_float(skin, "other", 0, ""));
    // The writes 0.4, 0.4 and 0.4000001 send one event_filter_adjust between them, and the write
    // to "other" sends none. The last value is still stored, as the read below shows.
    EXPECT_TRUE(manager->update_property_float(skin, "intensity_smooth", 0.4f));
    EXPECT_TRUE(manager->update_property_float(skin, "intensity_smooth", 0.4f));
    EXPECT_TRUE(manager->update_property_float(skin, "intensity_smooth", 0.4000001f));
    EXPECT_TRUE(manager->update_property_float(skin, "other", 0.9f));
    EXPECT_EQ(events(), (Events{{"event_filter_adjust", "intensity_smooth"}}));
    float smooth = 0;
    EXPECT_TRUE(helper(skin)->get_property("intensity_smooth", smooth));
    EXPECT_FLOAT_EQ(smooth, 0.4000001f);

    const std::string face = make("FaceFilter", "face");
    ASSERT_TRUE(manager->register_property_float(face, "babyFace", 0, ""));
    ASSERT_TRUE(manager->register_property_float(face, "chin", 0, ""));
    // A write of 0, the registered value, sends nothing. Unlike the skin filter, two equal writes
    // of 0.5 to babyFace send two events.
    EXPECT_TRUE(manager->update_property_float(face, "babyFace", 0));
    EXPECT_EQ(events(), Events{});
    EXPECT_TRUE(manager->update_property_float(face, "babyFace", 0.5f));
    EXPECT_TRUE(manager->update_property_float(face, "babyFace", 0.5f));
    EXPECT_EQ(events(), (Events{{"event_beautify_adjust", "babyFace"}, {"event_beautify_adjust", "babyFace"}}));
    // 1.5 on babyFace sends nothing, and the two equal chin writes send one event.
    EXPECT_TRUE(manager->update_property_float(face, "babyFace", 1.5f));
    EXPECT_TRUE(manager->update_property_float(face, "chin", 0.3f));
    EXPECT_TRUE(manager->update_property_float(face, "chin", 0.3f));
    EXPECT_EQ(events(), (Events{{"event_beautify_adjust", "chin"}}));
}

TEST_F(FilterPropertiesTest, WritesNeedTheRightTypeAndRegistrationKeepsTheFirstValue) {
    ae::test::enable_log_levels({LEVEL_INFO, LEVEL_WARN, LEVEL_ERROR});
    const std::string id = make("Plain", "plain");
    EXPECT_TRUE(manager->register_property_int(id, "level", 3, "a level"));
    // A second registration under the same name fails whether its type matches or not, and the
    // first value 3 stays. Writes of a different type fail too; only an int write changes it, to
    // 4.
    EXPECT_FALSE(manager->register_property_int(id, "level", 5, "again"));
    EXPECT_FALSE(manager->register_property_float(id, "level", 5, "other type"));
    EXPECT_FALSE(manager->update_property_float(id, "level", 2.5f));
    EXPECT_FALSE(manager->update_property_vec2(id, "level", ae::ARVec2(1, 2)));
    int level = 0;
    EXPECT_TRUE(helper(id)->get_property("level", level));
    EXPECT_EQ(level, 3);
    EXPECT_TRUE(manager->update_property_int(id, "level", 4));
    EXPECT_TRUE(helper(id)->get_property("level", level));
    EXPECT_EQ(level, 4);

    ae::test::LogCapture log;
    // An id without dots cannot be resolved, and get_filter_by_id logs it. A dotted id for an
    // unknown filter fails without that message being checked.
    EXPECT_FALSE(manager->register_property_int("nodots", "x", 1, ""));
    EXPECT_FALSE(manager->update_property_int("nodots", "x", 1));
    EXPECT_TRUE(log.contains("[get_filter_by_id] : Incorrect input filter_id: nodots !\n"));
    EXPECT_FALSE(manager->update_property_int("Plain.none.1", "level", 1));
}

TEST_F(FilterPropertiesTest, VectorsAndMatricesArriveInComponentOrder) {
    const std::string id = make("Plain", "plain");
    // The flat m[] of each matrix is checked to hold 0..15 and 0..8, the order the rows were
    // given.
    ae::ARMat44 m44(ae::ARVec4(0, 1, 2, 3), ae::ARVec4(4, 5, 6, 7), ae::ARVec4(8, 9, 10, 11),
                    ae::ARVec4(12, 13, 14, 15));
    ae::ARMat33 m33(ae::ARVec3(0, 1, 2), ae::ARVec3(3, 4, 5), ae::ARVec3(6, 7, 8));
    ASSERT_TRUE(manager->register_property_mat44(id, "m44", ae::ARMat44(), ""));
    // m33 is registered with its final value and never written; the mat33 write below targets m44
    // and fails because the type differs.
    ASSERT_TRUE(manager->register_property_mat33(id, "m33", m33, ""));
    ASSERT_TRUE(manager->register_property_vec4(id, "v4", ae::ARVec4(), ""));
    EXPECT_TRUE(manager->update_property_mat44(id, "m44", m44));
    EXPECT_TRUE(manager->update_property_vec4(id, "v4", ae::ARVec4(1, 2, 3, 4)));
    EXPECT_FALSE(manager->update_property_mat33(id, "m44", m33));
    ae::Matrix4 got44;
    ae::Matrix3 got33;
    ae::Vector4 v4;
    ASSERT_TRUE(helper(id)->get_property("m44", got44));
    ASSERT_TRUE(helper(id)->get_property("m33", got33));
    ASSERT_TRUE(helper(id)->get_property("v4", v4));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got44.m[i], i);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got33.m[i], i);
    EXPECT_EQ(std::vector<float>({v4.x, v4.y, v4.z, v4.w}), std::vector<float>({1, 2, 3, 4}));
}

TEST_F(FilterPropertiesTest, ArraysAreCopiedSoTheCallerMayReleaseThemAtOnce) {
    const std::string id = make("LUTFilter", "globalLutFilter");
    std::vector<float> floats = {1, 2, 3};
    // The registration copies the floats: overwriting the caller's vector with -1 afterwards
    // leaves 1, 2, 3 stored.
    ASSERT_TRUE(manager->register_property_float_array(id, "floats", floats.data(), 3, ""));
    floats.assign(3, -1);
    float* stored = nullptr;
    ASSERT_TRUE(helper(id)->get_property("floats", stored));
    EXPECT_EQ(std::vector<float>(stored, stored + 3), std::vector<float>({1, 2, 3}));

    std::vector<unsigned char> seen;
    on_gl([&] {
        // Registered directly on the helper, on the GL thread, with a callback that copies the
        // first two bytes it is given.
        helper(id)->register_property(
            "texture_byte_array", static_cast<unsigned char*>(nullptr), "",
            [&](unsigned char*& data) { seen.assign(data, data + 2); });
    });
    {
        // The bytes go out of scope before seen is checked, so the callback must have received the
        // data it holds.
        std::vector<unsigned char> bytes = {7, 9};
        EXPECT_TRUE(manager->update_property_byte_array(id, "texture_byte_array", bytes.data(), 2));
    }
    EXPECT_EQ(seen, (std::vector<unsigned char>{7, 9}));
    // This byte array write on globalLutFilter sends event_filter_switch with "intensity".
    EXPECT_EQ(events(), (Events{{"event_filter_switch", "intensity"}}));

    std::vector<float> longer = {4, 5, 6, 7};
    // A longer array replaces the stored one: 4 values stay readable after the caller's buffer is
    // freed.
    EXPECT_TRUE(manager->update_property_float_array(id, "floats", longer.data(), 4));
    longer.clear();
    longer.shrink_to_fit();
    ASSERT_TRUE(helper(id)->get_property("floats", stored));
    EXPECT_EQ(std::vector<float>(stored, stored + 4), std::vector<float>({4, 5, 6, 7}));
    // Null data fails, and so does a float array written to the byte array property.
    EXPECT_FALSE(manager->update_property_float_array(id, "floats", nullptr, 2));
    EXPECT_FALSE(manager->update_property_float_array(id, "texture_byte_array", stored, 1));
}

// A value written from another thread reaches the draw; ThreadSanitizer checks the hand-over.
TEST_F(FilterPropertiesTest, WritesFromAnotherThreadReachTheDraw) {
    // 4×4 textures; the opaque black input is ignored by the shader below.
    const int kSize = 4;
    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    on_gl([&] {
        input = ae::test::make_texture(kSize, kSize, ae::test::solid(kSize * kSize, 0, 0, 0, 255));
        // The output starts as all zero bytes, so an opaque red pixel can only come from the draw.
        output = ae::test::make_texture(kSize, kSize, ae::test::solid(kSize * kSize, 0, 0, 0, 0));
    });
    make_source_and_output(input, output);
    // The shader ignores its sampler and draws the uniform red as the red channel.
    const std::string id = manager->create_filter_by_fragment_shader(
        "Plain", "red",
        "precision mediump float; varying vec2 v_tex_coord; uniform sampler2D color_map; uniform float red;\n"
        "void main() { gl_FragColor = vec4(red, 0.0, 0.0, 1.0); }",
        1, false);
    ASSERT_TRUE(manager->register_property_float(id, "red", 0, ""));
    ASSERT_TRUE(manager->connect_filter_to_camera(id));
    ASSERT_TRUE(manager->connect_filter_to_output(id));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The writer sends 51 values, i / 50 for i = 0..50, ending at 1.0, while the main thread
        // renders frames until it is done.
        for (int i = 0; i <= 50; ++i) EXPECT_TRUE(manager->update_property_float(id, "red", i / 50.0f));
        done = true;
    });
    for (long long pts = 1; !done; ++pts) manager->render(pts);
    writer.join();
    std::vector<uint8_t> pixels;
    // One more frame after the join must draw the last value, 1.0, as (255, 0, 0, 255).
    manager->render(1000);
    on_gl([&] { pixels = ae::test::read_texture(output); });
    EXPECT_EQ(pixels, ae::test::solid(kSize * kSize, 255, 0, 0, 255));
    on_gl([&] {
        input->release();
        output->release();
    });
}

}  // namespace

/*
 * Checks the knead configuration loader and the knead it drives. Small helpers build JSON text,
 * which is loaded into a KneadConfigSlot. The slot's current configuration is then applied to a
 * mesh of points that sit at the origin, apart from those a case places, and the result is
 * compared with the positions the case expects. Loads go through load_string or load_file, and
 * current() hands out the configuration that a frame uses both to count items and to knead.
 * Further tests cover logged faults, inputs that leave the lists untouched, and loads racing with
 * frames on another thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/filter_framework/filter_manager.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_apply.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_config.h"
#include "support/test_support.h"

namespace {

using ae::KneadConfigSlot;
using ae::ShapeParams;

// A mesh point that a case places or expects to move: its index in the mesh and its position.
struct At {
    int index;
    float x, y;
};

// One operation as a configuration writes it; `fields` is the rest of the object.
std::string op(const std::string& type, const std::string& fields) {
    return "{\"knead_type\": \"" + type + "\", " + fields + "}";
}
// Joins the operations with ", " so no entry ends in a trailing comma; with no operations the
// result is an empty knead_list.
std::string entry(const std::string& name, std::initializer_list<std::string> ops) {
    std::string list;
    for (const std::string& o : ops) list += (list.empty() ? "" : ", ") + o;
    return "{\"knead_name\": \"" + name + "\", \"knead_list\": [" + list + "]}";
}
// Wraps entries under face_knead_config; config({}) gives an empty array, which one case uses to
// clear a configuration loaded before it.
std::string config(std::initializer_list<std::string> entries) {
    std::string all;
    for (const std::string& e : entries) all += (all.empty() ? "" : ", ") + e;
    return "{\"face_knead_config\": [" + all + "]}";
}

// Counts the items across every list, whether or not the configuration is flagged loaded, so that
// refused and emptied configurations can be told apart.
size_t item_count(const ae::KneadConfig& config) {
    size_t count = 0;
    for (const auto& list : config.lists) count += list.size();
    return count;
}

// Points at the origin but for those a case places; returns them after the frame's knead (applied
// only when the configuration loaded, as the beauty pass does).
std::vector<float> knead(const ae::KneadConfig& config, const ShapeParams& params, const std::vector<At>& placed) {
    std::vector<float> points(2 * ae::kKneadPointCount, 0.0f);
    // The comma operator sets x and y in one statement; a later placement of the same index
    // overwrites an earlier one.
    for (const At& at : placed) points[2 * at.index] = at.x, points[2 * at.index + 1] = at.y;
    // The deltas are taken from the points before apply_knead writes into them. The cached-pairs
    // case relies on this: its steps along 108 - 110 still see the face as it was before 108
    // moves.
    if (config.loaded) ae::apply_knead(config.lists, params, ae::KneadDeltas::of(points), points);
    return points;
}

// The params are value-initialised, so every other slider is zero. As the cases show, index 0
// feeds eyeScale entries and index 1 feeds faceThin ones.
ShapeParams param(int index, float value) {
    ShapeParams params{};
    params[index] = value;
    return params;
}

// 0.08726647 radians is 5 degrees, the turn that one_point_rotate gives at a parameter of 1.
const float kCos5 = std::cos(0.08726647f), kSin5 = std::sin(0.08726647f);
// With kPair, this moves point 1 away from point 2 by the parameter times their 0.1 offset. At
// 0.5, x goes from 0.6 to 0.65; at 0.031 it goes to 0.6031; at ±0.03 the point stays put.
const std::string kStretch1About2 = op("one_point_stretch", "\"origin_index\": 1, \"target_index\": 2, \"ratio\": 1");
const std::vector<At> kPair = {{1, 0.6f, 0.5f}, {2, 0.5f, 0.5f}};

TEST(KneadTest, ConfigurationsMovePointsAsTheirOperationsSay) {
    const struct {
        const char* name;
        std::string before;  // loaded first, when not empty
        std::string json;
        ShapeParams params;
        std::vector<At> placed;
        bool loaded;
        // Items are counted even when the configuration is refused. The negative-index case keeps
        // the one stretch parsed before its bad line_stretch, while the 496 case, which fails on
        // its first operation, holds none.
        size_t items;
        std::vector<At> moved;  // every other point stays where it was
    } cases[] = {
        {"rotate with k = 1 turns 5 degrees towards +y", "",
         config({entry("eyeScale", {op("one_point_rotate", "\"origin_index\": 1, \"target_index\": 2, \"ratio\": 1")})}),
         param(0, 1.0f), kPair, true, 1, {{1, 0.5f + 0.1f * kCos5, 0.5f + 0.1f * kSin5}}},
        {"symmetric stretch moves both points and keeps their midpoint", "",
         config({entry("eyeScale", {op("two_point_symmetric_stretch_distance",
                                       "\"origin_index\": 1, \"target_index\": 2, \"distance_origin\": 3, "
                                       "\"distance_target\": 4, \"ratio\": 0.5")})}),
         param(0, 0.1f), {{1, 0.4f, 0.5f}, {2, 0.6f, 0.5f}, {3, 0.2f, 0.1f}}, true, 1,
         {{1, 0.41f, 0.505f}, {2, 0.59f, 0.495f}}},
        {"a parameter of 0.03 does nothing", "", config({entry("eyeScale", {kStretch1About2})}), param(0, 0.03f), kPair,
         true, 1, {}},
        {"a parameter of -0.03 does nothing", "", config({entry("eyeScale", {kStretch1About2})}), param(0, -0.03f),
         kPair, true, 1, {}},
        {"a parameter of 0.031 acts", "", config({entry("eyeScale", {kStretch1About2})}), param(0, 0.031f), kPair, true,
         1, {{1, 0.6031f, 0.5f}}},
        {"keys in other capitals are found, names pick their parameter", "",
         "{\"FACE_KNEAD_CONFIG\": [{\"Knead_Name\": \"faceThin\", \"KNEAD_LIST\": [{\"Knead_Type\": "
         "\"one_point_stretch\", \"Origin_Index\": 1, \"TARGET_INDEX\": 2, \"Ratio\": 1}]}]}",
         param(1, 0.5f), kPair, true, 1, {{1, 0.65f, 0.5f}}},
        {"a knead_type in other capitals falls back to one_point_stretch", "",
         config({entry("eyeScale", {op("One_Point_Rotate", "\"origin_index\": 1, \"target_index\": 2, \"ratio\": 1")})}),
         param(0, 0.5f), kPair, true, 1, {{1, 0.65f, 0.5f}}},
        {"an empty knead_list loads and moves nothing", "", config({entry("eyeScale", {})}), param(0, 1.0f), kPair, true,
         0, {}},
        {"face_knead_config [] empties the lists and clears the flag", config({entry("eyeScale", {kStretch1About2})}),
         config({}), param(0, 1.0f), kPair, false, 0, {}},
        {"index 496 is refused", "",
         config({entry("eyeScale", {op("one_point_stretch", "\"origin_index\": 496, \"target_index\": 2, \"ratio\": 1")})}),
         param(0, 1.0f), kPair, false, 0, {}},
        {"a negative index is refused", "",
         config({entry("eyeScale", {kStretch1About2, op("line_stretch", "\"origin_index\": 1, \"line_max\": -1")})}),
         param(0, 1.0f), kPair, false, 1, {}},
        // The stretch runs before the rotation although the file lists it after.
        {"lists run in their fixed order, not in file order", "",
         config({entry("eyeScale", {op("one_point_rotate", "\"origin_index\": 1, \"target_index\": 2, \"ratio\": 1"),
                                    op("one_point_stretch", "\"origin_index\": 1, \"target_index\": 3, \"ratio\": 0.5")})}),
         param(0, 1.0f), {{1, 0.6f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0.5f, 0.4f}}, true, 2,
         {{1, 0.5f + 0.15f * kCos5 - 0.05f * kSin5, 0.5f + 0.15f * kSin5 + 0.05f * kCos5}}},
        // 108 moves first; the steps along 108 - 110 still use the direction before the move.
        {"steps along the cached pairs use the face before any move", "",
         config({entry("eyeScale",
                       {op("one_point_stretch", "\"origin_index\": 108, \"target_index\": 110, \"ratio\": 1"),
                        op("one_point_stretch_distance",
                           "\"origin_index\": 1, \"distance_origin\": 108, \"distance_target\": 110, \"ratio\": 1"),
                        op("one_point_stretch_distance",
                           "\"origin_index\": 2, \"distance_origin\": 110, \"distance_target\": 108, \"ratio\": 1")})}),
         param(0, 0.5f), {{108, 0.5f, 0.6f}, {110, 0.5f, 0.5f}, {1, 0.3f, 0.3f}, {2, 0.7f, 0.3f}}, true, 3,
         {{108, 0.5f, 0.65f}, {1, 0.3f, 0.35f}, {2, 0.7f, 0.25f}}},
        // The line is y = 0 through 3 and 4; point 5 lies on it, point 7 at 0.4 from it.
        {"a line stretch whose reference lies on the line is skipped, the next one acts", "",
         config({entry("eyeScale",
                       {op("line_stretch", "\"origin_index\": 1, \"line_right\": 3, \"line_left\": 4, \"line_max\": 5, "
                                           "\"distance_origin\": 8, \"distance_target\": 9, \"ratio\": 1"),
                        op("line_stretch", "\"origin_index\": 6, \"line_right\": 3, \"line_left\": 4, \"line_max\": 7, "
                                           "\"distance_origin\": 8, \"distance_target\": 9, \"ratio\": 1")})}),
         param(0, 0.5f), {{1, 0.3f, 0.2f}, {4, 1.0f, 0.0f}, {5, 0.5f, 0.0f}, {6, 0.2f, 0.1f}, {7, 0.5f, 0.4f}, {8, 0.04f, 0.0f}},
         true, 2, {{6, 0.205f, 0.1f}}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh slot, so only the case's own `before` text carries over; an empty
        // `before` leaves the slot as it was.
        KneadConfigSlot slot;
        slot.load_string(c.before);
        slot.load_string(c.json);
        // The configuration is fetched once and serves both the flag check and the knead, so every
        // check reads the same object.
        const auto current = slot.current();
        EXPECT_EQ(current->loaded, c.loaded) << c.name;
        EXPECT_EQ(item_count(*current), c.items) << c.name;
        // The baseline runs through a default-constructed configuration, which yields the placed
        // points unmoved; the points a case expects to move then overwrite their entries.
        std::vector<float> expected = knead(ae::KneadConfig{}, c.params, c.placed);
        for (const At& at : c.moved) expected[2 * at.index] = at.x, expected[2 * at.index + 1] = at.y;
        const std::vector<float> points = knead(*current, c.params, c.placed);
        // Every coordinate of the mesh is compared, so a move of any point that a case does not
        // list makes the test fail.
        for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i], expected[i], 1e-6f) << c.name << ": point " << i / 2;
    }
}

TEST(KneadTest, FaultsAreLoggedAndLeaveTheConfigurationUnloaded) {
    const struct {
        const char* name;
        std::string json;
        std::string log;
    } cases[] = {
        {"no name", "{\"face_knead_config\": [{\"knead_list\": []}]}", "knead name is null!!!!\n"},
        {"name not a string", "{\"face_knead_config\": [{\"knead_name\": 3, \"knead_list\": []}]}",
         "knead name is null!!!!\n"},
        {"no list", "{\"face_knead_config\": [{\"knead_name\": \"eyeScale\"}]}", "knead list is null!!!!\n"},
        {"no type", config({entry("eyeScale", {"{\"origin_index\": 1}"})}), "knead type is null!!!!\n"},
        {"a point past the mesh", config({entry("eyeScale", {op("one_point_stretch", "\"target_index\": 496")})}),
         "addresses a point outside 0..495, configuration refused\n"},
    };
    for (const auto& c : cases) {
        ae::test::LogCapture capture;
        KneadConfigSlot slot;
        // A good configuration is loaded first, so each fault has to clear a flag that was set
        // rather than merely leave one unset.
        slot.load_string(config({entry("eyeScale", {kStretch1About2})}));
        ASSERT_TRUE(slot.current()->loaded) << c.name;
        slot.load_string(c.json);
        EXPECT_FALSE(slot.current()->loaded) << c.name;
        EXPECT_TRUE(capture.contains(c.log)) << c.name;
        // Besides the fault's own text, the log must also carry the loader's tag.
        EXPECT_TRUE(capture.contains("(knead_config:")) << c.name;
    }
}

// What is no configuration at all (no text, no file, no JSON, no "face_knead_config") leaves the
// lists; only a text with something to parse touches the flag.
TEST(KneadTest, FilesLoadLikeTextAndNothingToParseKeepsTheLists) {
    const std::string good = config({entry("eyeScale", {kStretch1About2, kStretch1About2})});
    const std::string path = testing::TempDir() + "knead_test_config.json";
    // The temporary stream is flushed and closed at the end of this statement. The file ends in ]}
    // with no newline, so the next line checks that read_text_file ends the text it returns with
    // one.
    std::ofstream(path) << "{\"face_knead_config\":\n[" << entry("eyeScale", {kStretch1About2, kStretch1About2}) << "]}";
    EXPECT_EQ(ae::FilterManager::read_text_file(path).back(), '\n');

    KneadConfigSlot slot;
    // This two-item configuration, loaded from the file, is the state that every step below is
    // checked against.
    slot.load_file(path);
    EXPECT_TRUE(slot.current()->loaded);
    EXPECT_EQ(item_count(*slot.current()), 2u);
    const struct {
        const char* name;
        std::function<void()> load;
        bool loaded;
    } steps[] = {
        {"empty text", [&] { slot.load_string(""); }, true},
        {"empty path", [&] { slot.load_file(""); }, true},
        {"missing file", [&] { slot.load_file(path + ".missing"); }, true},
        {"not JSON", [&] { slot.load_string("{face_knead_config"); }, false},
        {"JSON without a configuration", [&] { slot.load_string("{\"other\": 1}"); }, false},
    };
    // The steps run in order on one slot. The first three find nothing to load and leave the flag
    // set; the last two parse and clear the flag, yet still keep the two items.
    for (const auto& step : steps) {
        step.load();
        EXPECT_EQ(slot.current()->loaded, step.loaded) << step.name;
        EXPECT_EQ(item_count(*slot.current()), 2u) << step.name;
    }
    std::remove(path.c_str());
}

// A load on another thread never changes the configuration a frame holds: each frame sees one whole
// configuration, the one before or the one after.
TEST(KneadTest, LoadsFromAnotherThreadSwapWholeConfigurationsBetweenFrames) {
    const std::string one = config({entry("eyeScale", {kStretch1About2})});
    const std::string three = config({entry("eyeScale", {kStretch1About2, kStretch1About2, kStretch1About2})});
    KneadConfigSlot slot;
    slot.load_string(one);
    std::thread loader([&] {
        // The loader alternates between three items and one; i = 99 is odd, so the last load holds
        // one item.
        for (int i = 0; i < 100; ++i) slot.load_string(i % 2 ? one : three);
    });
    const ShapeParams params = param(0, 0.5f);
    for (int frame = 0; frame < 200; ++frame) {
        // The configuration is taken once per frame, so the item count and the knead come from the
        // same configuration even if the loader swaps in another in between.
        const auto current = slot.current();
        const size_t items = item_count(*current);
        ASSERT_TRUE(items == 1 || items == 3) << frame;
        const float x = knead(*current, params, kPair)[2];
        // Each stretch at 0.5 multiplies point 1's 0.1 offset from point 2 by 1.5. One item gives
        // x = 0.65 and three give 0.5 + 0.3375 = 0.8375, so a match with the counted items shows
        // that no frame mixed two configurations.
        EXPECT_NEAR(x, items == 1 ? 0.65f : 0.5f + 0.1f * 1.5f * 1.5f * 1.5f, 1e-5f) << frame;
    }
    loader.join();
}

}  // namespace

/*
 * Tests loading filter property files through the filter manager. The fixture creates a reusable
 * filter named cfg with one int, one float, one string and one vec2 property. Each test writes
 * JSON into a temporary folder and loads it by file path or by case folder. It then reads the
 * properties back through the filter's PropertyHelper and checks the log. The cases cover key
 * spelling, type coercion, the adjustable list the load returns, path joining, silent failure on
 * missing or broken files, and what a bad item does to the rest of its filter.
 */
#include <gtest/gtest.h>

#include <cJSON.h>

#include <string>

#include "engine/base/math/ar_vec2.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::test::LogCapture;
using ae::test::PipelineTest;

// A reusable filter "cfg" with one property of each kind the files set.
class FilterConfigTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        ae::test::enable_log_levels({LEVEL_ERROR});
        id = manager->create_filter_by_fragment_shader("Plain", "cfg", ae::test::fragment_shader("gl_FragColor = c0;"),
                                                       1, true);
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(manager->register_property_int(id, "level", 0, ""));
        ASSERT_TRUE(manager->register_property_float(id, "amount", 0, ""));
        ASSERT_TRUE(manager->register_property_string(id, "file", "", ""));
        // offset starts at (9, 9), and the test reads it into (1, 1), so seeing zeros shows the
        // file really wrote them.
        ASSERT_TRUE(manager->register_property_vec2(id, "offset", ae::ARVec2(9, 9), ""));
    }
    ae::PropertyHelper* helper() { return manager->get_filter_by_id(id)->get_property_helper(); }

    std::string id;
    ae::test::TempDir dir;
};

// The first filter uses the lower-case keys "filterlist", "filtername" and "propertyname". The
// second filter, listed, has no defaults and one adjustable item without a value.
const char* const kFile = R"({
  "filterlist": [
    {"FilterType": "Plain", "filtername": "cfg",
     "defaultUniformList": [
       {"PropertyName": "level", "PropertyType": "int", "PropertyValue": 3.7},
       {"propertyname": "amount", "PropertyType": "float", "PropertyValue": 0.25},
       {"PropertyName": "file", "PropertyType": "path", "PropertyValue": "a.png"},
       {"PropertyName": "offset", "PropertyType": "vec2", "PropertyValue": 4}],
     "adjustUniformList": [
       {"PropertyName": "amount", "PropertyType": "float", "PropertyValue": 0.5},
       {"PropertyName": "level", "PropertyType": "int", "PropertyValue": 3.7},
       {"PropertyName": "offset", "PropertyType": "vec2", "PropertyValue": "1,2"}]},
    {"FilterType": "Plain", "FilterName": "listed",
     "adjustUniformList": [{"PropertyName": "x", "PropertyType": "int"}]}
  ]
})";

TEST_F(FilterConfigTest, DefaultsAreAppliedAndTheAdjustableListIsReturned) {
    const std::string file = dir.write_file("case/property_list.json", kFile);
    LogCapture log;
    // The load applies each defaultUniformList and returns the adjustUniformList entries rebuilt
    // as printed JSON.
    const std::string text = manager->update_property_by_json_path(file);
    EXPECT_TRUE(log.contains(":) update_default_property failed, the filter_name is :listed\n"));
    EXPECT_TRUE(log.contains(":) adjust_uniform_list the type is : vec2\n"));

    int level = 0;
    float amount = 0;
    std::string path;
    ae::Vector2 offset(1, 1);
    EXPECT_TRUE(helper()->get_property("level", level));
    EXPECT_TRUE(helper()->get_property("amount", amount));
    EXPECT_TRUE(helper()->get_property("file", path));
    EXPECT_TRUE(helper()->get_property("offset", offset));
    // The int property takes 3.7 as 3. amount came from the item spelled "propertyname", so that
    // spelling is read.
    EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(amount, 0.25f);
    EXPECT_EQ(path, "a.png");  // the path entry point uses paths as they stand
    EXPECT_EQ(offset.x, 0);    // a number where a text was due reads as zeros
    EXPECT_EQ(offset.y, 0);

    // The returned list uses the keys "FilterList" and "UniformList" and keeps the file's order.
    // It holds level as 3, leaves out the vec2 item's value, and gives listed's valueless int item
    // the value 0.
    cJSON* expected = cJSON_Parse(R"({"FilterList": [
        {"FilterType": "Plain", "FilterName": "cfg", "UniformList": [
          {"PropertyName": "amount", "PropertyType": "float", "PropertyValue": 0.5},
          {"PropertyName": "level", "PropertyType": "int", "PropertyValue": 3},
          {"PropertyName": "offset", "PropertyType": "vec2"}]},
        {"FilterType": "Plain", "FilterName": "listed", "UniformList": [
          {"PropertyName": "x", "PropertyType": "int", "PropertyValue": 0}]}]})");
    char* printed = cJSON_Print(expected);
    // The comparison is against cJSON_Print output, so layout and key order must match exactly.
    EXPECT_EQ(text, printed);
    cJSON_free(printed);
    cJSON_Delete(expected);
}

TEST_F(FilterConfigTest, CaseFolderWithOrWithoutSlashReadsItsFileAndJoinsPaths) {
    dir.write_file("case/property_list.json",
                   R"({"FilterList": [{"FilterType": "Plain", "FilterName": "cfg", "defaultUniformList": [
                       {"PropertyName": "file", "PropertyType": "path", "PropertyValue": "a.png"}]}]})");
    // The expected path is the folder as given plus "/a.png", so the trailing-slash form expects a
    // doubled slash.
    for (const std::string& folder : {dir.path() + "/case", dir.path() + "/case/"}) {
        EXPECT_NE(manager->update_property_by_case_path(folder), "") << folder;
        std::string path;
        EXPECT_TRUE(helper()->get_property("file", path));
        EXPECT_EQ(path, folder + "/a.png");
    }
}

TEST_F(FilterConfigTest, MissingOrBrokenFilesGiveNothingSilently) {
    const std::string broken = dir.write_file("broken.json", "{ not json");
    const std::string empty = dir.write_file("empty.json", "");
    LogCapture log;
    // An empty path, a missing file, unparsable JSON and an empty file all return an empty string.
    for (const std::string& path : {std::string(), dir.path() + "/none.json", broken, empty}) {
        EXPECT_EQ(manager->update_property_by_json_path(path), "") << path;
    }
    EXPECT_EQ(manager->update_property_by_case_path(dir.path() + "/nowhere"), "");
    // None of these failures writes a log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FilterConfigTest, BadItemsStopOrFailTheirFilter) {
    LogCapture log;
    const std::string file = dir.write_file("bad.json", R"({"FilterList": [
        {"FilterType": "Plain", "FilterName": "cfg", "defaultUniformList": [
          {"PropertyName": "level", "PropertyType": "int", "PropertyValue": 5},
          {"PropertyName": "level", "PropertyType": "mat3"}]},
        {"FilterType": "Plain", "FilterName": "cfg", "defaultUniformList": [
          {"PropertyName": "file", "PropertyType": "string"},
          {"PropertyName": "amount", "PropertyType": "float", "PropertyValue": 1}]},
        {"FilterName": "cfg"}]})");
    // One failing filter makes the whole load return an empty string. Here the three filters fail
    // through an unsupported type, a missing value and a missing FilterType.
    EXPECT_EQ(manager->update_property_by_json_path(file), "");
    EXPECT_TRUE(log.contains(":) the property type is not support, when update_property_by_case_path !!\n"));
    EXPECT_TRUE(log.contains(":) when update_property_by_case_path, the property_value is null\n"));
    EXPECT_TRUE(log.contains(":) when update_property_by_case_path, the filter_type or filter_name is null\n"));
    int level = 0;
    float amount = -1;
    EXPECT_TRUE(helper()->get_property("level", level));
    EXPECT_TRUE(helper()->get_property("amount", amount));
    EXPECT_EQ(level, 5);     // applied before the unsupported item failed the list
    EXPECT_EQ(amount, 0.f);  // skipped after the item without a value
}

}  // namespace

// JSON trees parsed, read, built and printed by scripts through class `LuaJsonParser`.
#include <gtest/gtest.h>

#include "app_script.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae::test {
namespace {

using JsonBindings = AppScriptTest;

// Lookups ignore case, so "name" finds "Name". Int reads truncate (2.9 to 2, -2.9 to -2), turn
// true into 1 and the string "7" into 0, and give 0 or the given default for a missing key. A nil
// root gives -1 even with a default. get_array_size counts the root's six members, gives 0 for a
// number and -1 for nil. parse's second result is the whole input text, trailing part included.
TEST_F(JsonBindings, ParsesAndReadsMembersAndElements) {
    ASSERT_TRUE(run(R"(
        local J = ae.LuaJsonParser
        local root, text = J:parse('{"Name":"x","n":2.9,"m":-2.9,"t":true,"s":"7","list":[10,20,30]} trailing')
        results = {
            text,
            J:get_object_item_string_value(root, "name"),
            tostring(J:has_object_item(root, "NAME")),
            J:get_object_item_int_value(root, "n"),
            J:get_object_item_int_value(root, "m"),
            J:get_object_item_int_value(root, "t"),
            J:get_object_item_int_value(root, "s"),
            J:get_object_item_int_value(root, "missing"),
            J:get_object_item_int_value(root, "missing", 7),
            J:get_object_item_int_value(nil, "n", 7),
            J:get_object_item_double_value(root, "n"),
            J:get_array_size(root),
            J:get_array_size((J:get_object_item(root, "n"))),
            J:get_array_size(nil),
        }
        local list = J:get_object_item(root, "list")
        elements = string.format("%s %s %s", J:print(J:get_array_item(list, -3), 0),
                                 J:print(J:get_array_item(list, 1.7), 0),
                                 tostring(J:get_array_item(list, J:get_array_size(list))))
        empty = J:parse("")
        J:delete_root(root)
    )"));
    ASSERT_TRUE(run("r = table.concat(results, ',')"));
    EXPECT_EQ(global("r"), "{\"Name\":\"x\",\"n\":2.9,\"m\":-2.9,\"t\":true,\"s\":\"7\",\"list\":[10,20,30]} trailing,"
                           "x,true,2,-2,1,0,0,7,-1,2.9,6,0,-1");
    // Index -3 yields the first element, 1.7 truncates to 1 and yields 20, and the size 3 is one
    // past the end, which gives nil.
    EXPECT_EQ(global("elements"), "10 20 nil");
    // Empty text parses to nil.
    EXPECT_EQ(global("empty"), "nil");
}

// The last argument of add_item_to_object sets how the item joins. 0 hands it over, so arr goes
// with obj. 1 only refers to it, so shared survives obj's delete and still prints. 2 adds nothing,
// so unused is absent from the output and the script deletes it itself.
TEST_F(JsonBindings, BuildsTreesWithOwnedAndReferencedItems) {
    ASSERT_TRUE(run(R"(
        local J = ae.LuaJsonParser
        local fresh = J:create_object()
        empty = J:print(fresh, 0)
        J:delete_root(fresh)
        local obj = J:create_object()
        J:add_string_to_object(obj, "s", "v")
        J:add_number_to_object(obj, "n", 1.5)
        local arr = J:create_array()
        J:add_item_to_array(arr, J:parse("1"), 0)
        J:add_item_to_object(obj, "a", arr, 0)
        local shared = J:parse('{"k":1}')
        J:add_item_to_object(obj, "ref", shared, 1)
        local unused = J:create_object()
        J:add_item_to_object(obj, "ignored", unused, 2)
        J:delete_root(unused)
        compact = J:print(obj, 0)
        other_mode = J:print(obj, 2)
        J:delete_root(obj)
        survivor = J:print(shared, 0)
        J:delete_root(shared)
    )"));
    EXPECT_EQ(global("empty"), "{}");
    EXPECT_EQ(global("compact"), "{\"s\":\"v\",\"n\":1.5,\"a\":[1],\"ref\":{\"k\":1}}");
    // Print mode 0 gives compact text; mode 2 gives an empty string.
    EXPECT_EQ(global("other_mode"), "");
    EXPECT_EQ(global("survivor"), "{\"k\":1}");
}

TEST_F(JsonBindings, ReadsFilesOfTheCaseAndLogsMisuse) {
    TempDir dir;
    dir.write_file("conf.json", R"({"level": 3})");
    // The base path for parse_file, with a trailing slash; the file sits directly under it, yet
    // the script names it sub\\conf.json and still reads level 3.
    ResourceManager::get_instance()->set_base_path(dir.path() + "/");
    LogCapture log;
    ASSERT_TRUE(run(R"(
        local J = ae.LuaJsonParser
        local root = J:parse_file("sub\\conf.json")
        level = J:get_object_item_int_value(root, "level")
        J:delete_root(root)
        none = J:parse_file("absent.json")
        bad_text = J:parse({})
        on_instance = J.parse(ae.LuaJsonParser(), "1")
        self_error = ae.LuaJsonParser.delete(nil)
        not_an_item = J:get_array_size(ae.ARVec2())
    )"));
    EXPECT_EQ(global("level"), "3");
    // Each misuse yields nil: a missing file, a table instead of text, parse called on an instance
    // rather than on the class, and delete with a nil self.
    EXPECT_EQ(global("none") + global("bad_text") + global("on_instance") + global("self_error"), "nilnilnilnil");
    EXPECT_TRUE(log.contains("'parse'.'|argument type:string|argument #2|"));
    EXPECT_TRUE(log.contains("'parse'.'|argument type:ae::LuaJsonParser|argument #1|"));
    EXPECT_TRUE(log.contains("invalid 'self' in function 'delete''"));
    // An ARVec2 is refused where a JSON item is expected, and the log names const ae::cJSON.
    EXPECT_TRUE(log.contains("'get_array_size'.'|argument type:const ae::cJSON|argument #2|"));
}

}  // namespace
}  // namespace ae::test

/*
 * Tests the script-facing JSON wrapper, which parses text or resource files into cJSON trees,
 * reads items with defaults, builds trees by owning or referring to items, and frees what a script
 * VM leaves behind. Trees are raw pointers that the caller releases with delete_root. The one
 * exception is the last test, where the VM's destruction frees a script's trees. When a read is
 * given a null node it answers neutrally with an empty string, false, null or -1, whatever default
 * was passed.
 */
#include "engine/base/luavm/lua_json_parser.h"

#include <gtest/gtest.h>

#include <memory>

#include <lua.hpp>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "support/test_support.h"

namespace {

TEST(LuaJsonParserTest, ReadsTreesAndAnswersNullItemsNeutrally) {
    ae::LuaJsonParser json;
    ae::cJSON* root = json.parse(R"({"Count": 3, "ratio": 0.5, "name": "case", "list": [1, 2, 3]})");
    ASSERT_NE(root, nullptr);
    // The key "count" finds the stored "Count", so the lookup ignores case.
    EXPECT_EQ(json.get_object_item_int_value(root, "count", 0), 3) << "keys match without regard to case";
    EXPECT_EQ(json.get_object_item_int_value(root, "absent", 11), 11);
    EXPECT_EQ(json.get_object_item_double_value(root, "ratio", 0), 0.5);
    EXPECT_EQ(json.get_object_item_double_value(root, "absent", 2.5), 2.5);
    EXPECT_EQ(json.get_object_item_string_value(root, "name"), "case");
    // "Count" holds a number, so the string read yields an empty string rather than "3".
    EXPECT_EQ(json.get_object_item_string_value(root, "Count"), "") << "not a string";
    EXPECT_TRUE(json.has_object_item(root, "LIST"));
    ae::cJSON* list = json.get_object_item(root, "list");
    EXPECT_EQ(json.get_array_size(list), 3);
    EXPECT_NE(json.get_array_item(list, 2), nullptr);
    // The list has three elements, so index 2 is the last one and index 3 is past the end.
    EXPECT_EQ(json.get_array_item(list, 3), nullptr);

    EXPECT_EQ(json.parse("{broken"), nullptr);
    EXPECT_EQ(json.get_array_size(nullptr), -1);
    EXPECT_EQ(json.get_object_item(nullptr, "x"), nullptr);
    EXPECT_FALSE(json.has_object_item(nullptr, "x"));
    EXPECT_EQ(json.get_object_item_string_value(nullptr, "x"), "");
    // A null node makes the int and double reads return -1, and the defaults 5 and 5.0 are
    // ignored.
    EXPECT_EQ(json.get_object_item_int_value(nullptr, "x", 5), -1);
    EXPECT_EQ(json.get_object_item_double_value(nullptr, "x", 5.0), -1.0);
    EXPECT_EQ(json.print(nullptr, 0), "");
    // Format 0 prints compactly and 1 adds line breaks (next test); 2 prints nothing here.
    EXPECT_EQ(json.print(root, 2), "");
    // A null root is accepted and nothing happens.
    json.delete_root(nullptr);
    json.delete_root(root);
}

TEST(LuaJsonParserTest, BuildsTreesOwningOrReferringToItems) {
    ae::LuaJsonParser json;
    ae::cJSON* root = json.create_object();
    ae::cJSON* list = json.create_array();
    ae::cJSON* shared = json.create_object();
    json.add_string_to_object(shared, "k", "v");
    json.add_item_to_array(list, json.parse("1"), 0);
    // The last argument picks the mode: 0 hands the item to the container, and 1 adds a reference
    // that leaves ownership with the caller.
    json.add_item_to_array(list, shared, 1);
    json.add_item_to_object(root, "list", list, 0);
    json.add_item_to_object(root, "ref", shared, 1);
    ae::cJSON* refused = json.create_object();
    // Mode 2 is refused, so `refused` stays outside the tree and is freed separately below. The
    // null target on the next line is refused as well.
    json.add_item_to_object(root, "ignored", refused, 2);
    json.add_item_to_object(nullptr, "x", shared, 0);
    json.add_number_to_object(root, "n", 1.5);
    // Neither refused add leaves a trace. `shared` prints in both places it is referred to, and
    // keys keep insertion order.
    EXPECT_EQ(json.print(root, 0), R"({"list":[1,{"k":"v"}],"ref":{"k":"v"},"n":1.5})");
    EXPECT_NE(json.print(root, 1).find('\n'), std::string::npos);
    json.delete_root(root);
    // The referred item stays the caller's.
    EXPECT_EQ(json.get_object_item_string_value(shared, "k"), "v");
    json.delete_root(shared);
    json.delete_root(refused);
}

TEST(LuaJsonParserTest, ParsesResourceFilesOfTheCase) {
    ae::test::TempDir dir;
    dir.write_file("case/config.json", R"({"speed": 4})");
    dir.write_file("case/bad.json", "{");
    // ResourceManager is a process-wide instance, so the base path set here is reset at the end of
    // the test.
    ae::ResourceManager::get_instance()->set_base_path(dir.path() + "/case/");
    ae::LuaJsonParser json;
    // The name resolves to the base path plus "config.json".
    ae::cJSON* root = json.parse_file("res\\config.json");
    ASSERT_NE(root, nullptr) << "the name's folders before the last backslash are dropped";
    EXPECT_EQ(json.get_object_item_int_value(root, "speed", 0), 4);
    json.delete_root(root);
    // An empty name, unparsable content and an absent file each give null.
    EXPECT_EQ(json.parse_file(""), nullptr);
    EXPECT_EQ(json.parse_file("bad.json"), nullptr);
    EXPECT_EQ(json.parse_file("missing.json"), nullptr);
    ae::ResourceManager::get_instance()->set_base_path("");
}

TEST(LuaJsonParserTest, TreesAScriptNeverFreedGoWithItsVm) {
    auto vm = std::make_unique<ae::ARScriptVM>();
    // `holder` is never freed by the script. It owns a fresh object (mode 0) and refers to `kept`
    // (mode 1).
    ASSERT_TRUE(vm->do_string("local P = ae.LuaJsonParser\n"
                              "kept = P:parse('{\"a\": [1, 2]}')\n"
                              "local holder = P:create_array() P:add_item_to_array(holder, P:create_object(), 0)\n"
                              "P:add_item_to_array(holder, kept, 1)"));
    lua_State* state = vm->get_lua_executor()->get_state();
    lua_getglobal(state, "kept");
    // The userdata block holds a cJSON pointer, so one dereference yields the tree.
    auto* kept = *static_cast<ae::cJSON**>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    // `kept` is {"a": [...]}, an object with one item, so its size is 1.
    ASSERT_EQ(ae::LuaJsonParser::get_array_size(kept), 1);
    ae::cJSON* engine_root = ae::LuaJsonParser::create_object();

    vm.reset();
    ae::test::LogCapture log;
    // After the VM is gone, the size query on `kept` answers -1 and logs that the item was deleted
    // instead of reading the freed tree.
    EXPECT_EQ(ae::LuaJsonParser::get_array_size(kept), -1) << "freed with the VM (the leak check sees the rest)";
    EXPECT_TRUE(log.contains("the item was deleted"));
    EXPECT_EQ(ae::LuaJsonParser::get_array_size(engine_root), 0) << "a tree the engine made is not the VM's";
    ae::LuaJsonParser::delete_root(engine_root);
}

}  // namespace

// An algorithm record made here, shaped as the algorithm library makes them, goes through the cache
// to a script's "algo_callback", and the data handler's post reaches the scripts as message 1902.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "engine/base/data/algo_data_cache.h"
#include "engine/base/data/algo_handle_fixture.h"
#include "engine/base/data/ar_data_handler.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"

namespace {

// Returns a Lua global as text, or "nil" when lua_tostring cannot convert it, and pops it to leave
// the stack as it was.
std::string global_text(lua_State* state, const char* name) {
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text ? text : "nil";
    lua_pop(state, 1);
    return value;
}

TEST(AlgoDataScriptTest, RecordReachesTheScriptsOnceAndPostsAsMessage1902) {
    ae::ARScriptVM vm;
    ASSERT_TRUE(vm.do_string("seen = ''\n"
                             "function algo_callback(data)\n"
                             "  seen = seen .. data.type .. '@' .. data.time_stamp .. '#' .. data.result_length .. ';'\n"
                             "end\n"
                             "posts = 0\n"
                             "function on_platform_message(data) posts = posts + 1; posted = data.handle end\n"));
    ae::LuaHandler* handler = vm.get_lua_handler();
    lua_State* state = handler->get_lua_state();
    lua_getglobal(state, "algo_callback");
    // Keeps a reference to the script function so that C++ can invoke it later by number.
    const int algo_callback = ae::lua_ref_function(state, -1);
    lua_pop(state, 1);
    handler->register_lua_sdk_bridge("on_platform_message");

    ae::AlgoDataCache* cache = ae::AlgoDataCache::get_instance();
    // Each delivered record is passed to the script function as one map argument, given by the "m"
    // format.
    cache->set_consumer({[] { return true; },
                         [&](ae::MapData& data) { handler->invoke_lua_callback(algo_callback, "m", &data); },
                         {}});
    cache->add_algo_types({5}, 1);
    ae::test::BuiltHandle built(5, 42);
    // Pins the record layout at 200 bytes.
    static_assert(sizeof(built.handle) == 200, "the library's record");
    ASSERT_TRUE(cache->set_algo_handle(&built.handle));
    ae::AlgoDataCache::deliver_to_instance();
    // The second frame has nothing new, so the script sees one record: type 5, stamp 42, three
    // result floats.
    ae::AlgoDataCache::deliver_to_instance();
    EXPECT_EQ(global_text(state, "seen"), "5@42#3;");

    ae::ARDataHandler data_handler;
    ae::MapData data = ae::ARDataHandler::algo_handle_to_map_data(&built.handle);
    // The handler's post of the record's map reaches on_platform_message once, carrying the
    // record's address as decimal text.
    data_handler.send_data_to_lua(&data);
    EXPECT_EQ(global_text(state, "posts"), "1");
    EXPECT_EQ(global_text(state, "posted"), std::to_string(reinterpret_cast<uintptr_t>(&built.handle)));
    // Destroys the singleton so that later code does not find this consumer.
    ae::AlgoDataCache::destroy_instance();
}

}  // namespace

// A node's position written and read from a script, `node:set_position(x, y, z)` and
// `node:get_position()`, against the same two calls made in C++ on the same node: the ratio is
// what the script call and the binding (argument checks, the live-wrapper check, the string
// result) add to the node's own work.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <tolua++.h>

#include <memory>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/ar_node.h"
#include "interleaved_ratio.h"

namespace {

void BM_NodePositionFromScriptAgainstCpp(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    {
        auto entity = std::make_unique<ae::Entity>("box");
        entity->add_component(ae::COMPONENT_TRANSFORM);
        ae::ARNode owner;
        ae::ARNode* node = owner.node_for_entity(entity.get());
        ae::ARScriptVM vm;
        lua_State* lua = vm.get_lua_executor()->get_state();
        tolua_pushusertype(lua, node, "ae::ARNode");
        lua_setglobal(lua, "node");
        vm.do_string("function step(x) node:set_position(x, 2, 3) return node:get_position() end");
        double x = 0;
        ae::bench::time_interleaved_against_bare(
            state,
            [&] {
                lua_getglobal(lua, "step");
                lua_pushnumber(lua, x += 1);
                if (lua_pcall(lua, 1, 1, 0) == 0) benchmark::DoNotOptimize(lua_tostring(lua, -1));
                lua_pop(lua, 1);
            },
            [&] {
                node->set_position(static_cast<float>(x += 1), 2, 3);
                benchmark::DoNotOptimize(node->get_position());
            });
    }
    ae::set_world_host(previous);
}
BENCHMARK(BM_NodePositionFromScriptAgainstCpp);

}  // namespace

// A float property write from a script, `fm:update_property_float(id, name, value)`, against the
// same write made by the engine's own C++ call: the ratio is what the binding (argument checks,
// string conversions, the self check of a released manager) and the script call add to a write
// that itself hands over to the render context.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <string>

#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter_manager.h"

namespace {

constexpr const char* kScript = R"(
fm = ae.FilterManager:get_instance()
id = fm:create_filter('Tex2DFilter', 'target')
fm:register_property_float(id, 'value', 0)
function step(value) fm:update_property_float(id, 'value', value) end
)";

void BM_UpdateFloatFromScriptAgainstCpp(benchmark::State& state) {
    ae::Context::get_instance()->setup(nullptr);
    {
        ae::ARScriptVM vm;
        vm.do_string(kScript);
        lua_State* lua = vm.get_lua_executor()->get_state();
        lua_getglobal(lua, "id");
        const std::string id = lua_tostring(lua, -1);
        lua_pop(lua, 1);

        double value = 0;
        const auto script_start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            lua_getglobal(lua, "step");
            lua_pushnumber(lua, value += 1);
            if (lua_pcall(lua, 1, 0, 0) != 0) lua_pop(lua, 1);
        }
        const double script_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - script_start).count();

        ae::FilterManager* manager = ae::FilterManager::get_instance();
        const auto cpp_start = std::chrono::steady_clock::now();
        for (long long i = 0; i < static_cast<long long>(state.iterations()); ++i) {
            benchmark::DoNotOptimize(manager->update_property_float(id, "value", static_cast<float>(value += 1)));
        }
        const double cpp_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cpp_start).count();
        state.counters["time_ratio_to_cpp_call"] = script_seconds / cpp_seconds;
    }
    ae::FilterManager::release_instance();
    ae::Context::get_instance()->purge();
    ae::ContextDispatcher::release_instance();  // it keeps the render context's address
    ae::Context::release_instance();
}
BENCHMARK(BM_UpdateFloatFromScriptAgainstCpp);

}  // namespace

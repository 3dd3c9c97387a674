// 1,000 animation sessions ending in one frame: the queue's removal pass reports each executor's
// end, the controllers' registry finds the session and calls its script state handler. The bare
// baseline calls the same script function 1,000 times with the same arguments; the ratio is what
// the end reports, the registry look-ups and the session bookkeeping add to the script calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/transform_component.h"
#include "engine/warpper/ar_animation_session.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

namespace {

// Per iteration the benchmark gives each of the 1,000 scene entities a fresh node with a rigid
// translate session wired to the script's handler, and drives every executor queue past the
// motion's end with the clock paused. Only the next one-unit update, the pass that removes the
// finished executors, is timed and added to `session_seconds`. After the loop the scene is
// detached and the previous world host restored. The handler count is then checked, and the bare
// calls are timed for the ratio.
constexpr int kSessions = 1000;
// The untimed update of kDurationMs * 2 = 20 runs past this 10-unit duration, so every session is
// finished before the timed update of 1 removes it.
constexpr int kDurationMs = 10;

void BM_SessionsEndingInOneFrame(benchmark::State& state) {
    char folder[] = "/tmp/ae-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto* controller = ae::ARApplicationController::get_instance();
    controller->load_assets_with_path(std::string(folder) + "/none");
    ae::ARScriptVM* vm = controller->get_case_vm();
    // Each handler call adds one to the global `ended`, which is checked after the loop to prove
    // that every session reported its end.
    if (!vm || !vm->do_string("ended = 0 function on_state(id, text) ended = ended + 1 end")) {
        state.SkipWithError("no script VM");
        return;
    }
    lua_State* lua = vm->get_lua_executor()->get_state();
    lua_getglobal(lua, "on_state");
    // The handler is held as a registry reference, so the sessions and the bare loop call the very
    // same function. The pop leaves the Lua stack as it was before the lookup.
    const int handler = ae::lua_ref_function(lua, -1);
    lua_pop(lua, 1);

    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    double session_seconds = 0;
    {
        ae::ARScene scene;
        host.set_current_scene(&scene);
        std::vector<ae::Entity*> entities;
        for (int i = 0; i < kSessions; ++i) {
            auto* entity = new ae::Entity("box" + std::to_string(i));
            entity->add_component(ae::COMPONENT_TRANSFORM);
            scene.add_entity(entity);
            entities.push_back(entity);
        }
        ae::MapData params;
        params.put_string("rigid_anim_type", "translate");
        params.put_vec3("translate_to", ae::ARVec3(1, 0, 0));
        params.put_int("duration", kDurationMs);
        for (auto _ : state) {
            // Building the nodes and sessions is left out of the timing, so only the removal pass
            // below is measured.
            state.PauseTiming();
            std::vector<std::unique_ptr<ae::ARNode>> nodes;
            for (ae::Entity* entity : entities) {
                nodes.push_back(std::make_unique<ae::ARNode>());
                nodes.back()->bind_entity(entity);
                ae::ARAnimationSession* session =
                    nodes.back()->get_animation_controller()->create_animation_session("rigid", &params);
                session->set_state_handler(handler);
                session->play();
            }
            // Every motion passes its end: the executors are finished, to be removed next frame.
            for (ae::Entity* entity : entities) entity->get_executors().update(kDurationMs * 2);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            for (ae::Entity* entity : entities) entity->get_executors().update(1);
            session_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            // Destroying the nodes is also untimed, and it happens before the next iteration binds
            // new nodes to the same entities.
            nodes.clear();
            state.ResumeTiming();
        }
        host.set_current_scene(nullptr);
    }
    ae::set_world_host(previous);

    lua_getglobal(lua, "ended");
    const long long ended = static_cast<long long>(lua_tonumber(lua, -1));
    lua_pop(lua, 1);
    // With 20 iterations the count must be 20 * 1,000 = 20,000. A shortfall marks the whole run as
    // failed.
    if (ended != static_cast<long long>(state.iterations()) * kSessions) state.SkipWithError("a session did not report");
    ae::LuaHandler* lua_handler = vm->get_lua_handler();
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long n = 0; n < static_cast<long long>(state.iterations()); ++n) {
        // The format "is" passes an integer and a string, matching on_state(id, text), with ids 1
        // to 1,000 as sessions might carry.
        for (int i = 0; i < kSessions; ++i) lua_handler->invoke_lua_callback(handler, "is", i + 1, "finished");
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    // When the bare time measures zero the counter is set to 0 rather than dividing by zero.
    state.counters["time_ratio_to_bare"] = bare_seconds > 0 ? session_seconds / bare_seconds : 0;
    ae::ARApplicationController::destroy_instance();
}
BENCHMARK(BM_SessionsEndingInOneFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// One frame of the two per-frame callbacks of 1,000 entities bound to script nodes, each finding
// its node through the node registry, against the bare baseline: a loop calling the same two node
// functions on the same nodes held in a plain array. The ratio is what the callbacks and the
// registry lookups cost over the node work itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/ar_node.h"
#include "interleaved_ratio.h"

namespace {

constexpr int kNodes = 1000;
constexpr float kInterval = 1.0f / 33.0f;

void BM_NodeCallbacks(benchmark::State& state) {
    ae::StandaloneWorldHost host;
    ae::WorldHost* previous = ae::get_world_host();
    ae::set_world_host(&host);
    {
        std::vector<std::unique_ptr<ae::Entity>> entities;
        std::vector<ae::ARNode*> nodes;
        ae::ARNode owner;
        for (int i = 0; i < kNodes; ++i) {
            entities.push_back(std::make_unique<ae::Entity>("e"));
            nodes.push_back(owner.node_for_entity(entities.back().get()));
        }
        ae::bench::time_interleaved_against_bare(
            state,
            [&] {
                for (const auto& entity : entities) {
                    entity->update_components(kInterval);
                    entity->late_update(kInterval);
                }
            },
            [&] {
                for (ae::ARNode* node : nodes) {
                    node->call_update_handler(kInterval);
                    node->check_observers();
                }
            });
        state.SetItemsProcessed(state.iterations() * kNodes);
    }
    ae::set_world_host(previous);
}
BENCHMARK(BM_NodeCallbacks);

}  // namespace

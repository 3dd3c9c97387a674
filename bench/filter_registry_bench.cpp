// The engine library's filter pipeline against plainer forms of the same work:
// - one frame at 1280x720 through a filter group of two copy stages (input source -> group ->
//   output texture), beside the same two copies wired one after the other by id: the ratio is
//   what the group's fan-out and its bookkeeping cost;
// - resolving a filter id among 50 pipeline filters, beside a bare lookup in a map from id to
//   filter: the ratio is what checking the id's form and taking the pipeline lock cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench_textures.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/filter_group.h"
#include "engine/image-proc/filter_mgr/tex2d_filter.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFilters = 50;

// The filter group of two copies A -> B, recorded in the manager; its id.
std::string add_group(ae::FilterManager* manager) {
    ae::FilterGroup* group = nullptr;
    ae::Context::get_instance()->run_sync([&] {
        ae::Filter* first = ae::Tex2DFilter::create();
        ae::Filter* second = ae::Tex2DFilter::create();
        first->add_target(second);
        group = ae::FilterGroup::create();
        group->add_filter(first);
        group->add_filter(second);
        first->release();
        second->release();
        group->set_filter_type("FilterGroup");
        group->set_filter_name("group");
    });
    return manager->add_filter_to_list(group, false);
}

ae::FilterManager* fresh_manager(ae::TextureObject* input, ae::TextureObject* output) {
    return ae::bench::fresh_texture_pipeline(input, output, kWidth, kHeight);
}

void BM_GroupOfTwoCopiesAgainstPlainChain(benchmark::State& state) {
    ae::Context* context = ae::Context::get_instance();
    context->setup(nullptr);
    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    context->run_sync([&] {
        input = ae::bench::make_grey_texture(kWidth, kHeight);
        output = ae::bench::make_grey_texture(kWidth, kHeight);
    });

    ae::FilterManager* manager = fresh_manager(input, output);
    const std::string group = add_group(manager);
    manager->connect_filter_to_camera(group);
    manager->connect_filter_to_output(group);
    long long frames = 0;
    const double group_seconds = ae::bench::time_pipeline_frames(state, manager, frames);

    manager = fresh_manager(input, output);
    const std::string first = manager->create_filter("Tex2DFilter", "first", false);
    const std::string second = manager->create_filter("Tex2DFilter", "second", false);
    manager->connect_filter_to_camera(first);
    manager->connect_filters_by_id(first, second);
    manager->connect_filter_to_output(second);
    const double chain_seconds = ae::bench::time_pipeline_frames(manager, frames);

    state.counters["group_fps"] = static_cast<double>(frames) / group_seconds;
    state.counters["chain_fps"] = static_cast<double>(frames) / chain_seconds;
    state.counters["time_ratio_to_chain"] = group_seconds / chain_seconds;

    ae::FilterManager::release_instance();
    context->run_sync([&] {
        input->release(true);
        output->release(true);
    });
    context->purge();
    ae::ContextDispatcher::release_instance();  // it keeps the render context's address
    ae::Context::release_instance();
}
BENCHMARK(BM_GroupOfTwoCopiesAgainstPlainChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterLookupAgainstBareMap(benchmark::State& state) {
    ae::Context::get_instance()->setup(nullptr);
    ae::FilterManager* manager = ae::FilterManager::get_instance();
    std::vector<std::string> ids;
    std::map<std::string, ae::Filter*> bare;
    for (int i = 0; i < kFilters; ++i) {
        ids.push_back(manager->create_filter("Tex2DFilter", "copy" + std::to_string(i), false));
        bare[ids.back()] = manager->get_filter_by_id(ids.back());
    }

    size_t next = 0;
    const auto managed_start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->get_filter_by_id(ids[next]));
        next = (next + 1) % ids.size();
    }
    const double managed_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - managed_start).count();

    next = 0;
    const auto bare_start = std::chrono::steady_clock::now();
    for (long long i = 0; i < static_cast<long long>(state.iterations()); ++i) {
        benchmark::DoNotOptimize(bare.find(ids[next])->second);
        next = (next + 1) % ids.size();
    }
    const double bare_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - bare_start).count();
    state.counters["time_ratio_to_bare_map"] = managed_seconds / bare_seconds;

    ae::FilterManager::release_instance();
    ae::Context::get_instance()->purge();
    ae::ContextDispatcher::release_instance();
    ae::Context::release_instance();
}
BENCHMARK(BM_FilterLookupAgainstBareMap);

}  // namespace

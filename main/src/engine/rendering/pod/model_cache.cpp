/*
 * Loads models through the per-path cache and empties the cache between cases.
 */
#include "engine/rendering/pod/model_cache.h"

#include "engine/rendering/pod/file_stream.h"
#include "engine/rendering/pod/pod_reader_lite.h"

namespace ae {

std::shared_ptr<pvr::assets::PODModel> load_pod_model(PodModelCache& cache, const std::string& path) {
    if (auto found = cache.find(path); found != cache.end()) return found->second;
    auto stream = std::make_unique<pvr::FileStream>(path, "rb");
    if (!stream->open()) return nullptr;
    pvr::assets::PODReaderLite reader(std::move(stream));
    std::shared_ptr<pvr::assets::PODModel> model = reader.read_asset();
    // Only successful reads are cached, so a failed path is tried again on the next call.
    if (model) cache.emplace(path, model);
    return model;
}

void clear_pod_model_cache(PodModelCache& cache) {
    cache.clear();
    // Reset after the cache is emptied, so the next case starts uncancelled.
    g_model_load_cancelled.store(false, std::memory_order_relaxed);
}

}  // namespace ae

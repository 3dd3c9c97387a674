// The cache of POD models the engine context keeps by path, and the process-wide byte with which
// the scene loader cancels model loading.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace ae {

struct PODModel {
    virtual ~PODModel() = default;
};

using PodModelCache = std::unordered_map<std::string, std::shared_ptr<PODModel>>;

extern std::atomic<uint8_t> model_loading_cancelled;

// Drops every cached model's reference, then clears the cancel byte for the next case.
void clear_model_cache(PodModelCache& cache);

}  // namespace ae

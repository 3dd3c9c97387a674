// The cache of models the engine context keeps by path: each file is read once per case and every
// later user of the path shares the same model. The cancel byte of model loading is cleared with
// it, between cases.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/rendering/pod/model_load_cancel.h"

namespace pvr::assets {
class PODModel;
}

namespace ae {

// Keyed by the path exactly as given.
using PodModelCache = std::unordered_map<std::string, std::shared_ptr<pvr::assets::PODModel>>;

// The cached model of `path`, or the file read and cached; empty (and nothing cached, so a later
// call tries the file again) when it cannot be opened or read.
std::shared_ptr<pvr::assets::PODModel> load_pod_model(PodModelCache& cache, const std::string& path);

// Drops every cached model's reference, then clears the cancel byte for the next case.
void clear_pod_model_cache(PodModelCache& cache);

}  // namespace ae

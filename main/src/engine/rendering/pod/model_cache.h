// The cache of models the engine context keeps by path. The cancel byte of model loading is
// cleared with it, between cases.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/rendering/pod/model_load_cancel.h"

namespace pvr::assets {
class PODModel;
}

namespace ae {

using PODModel = pvr::assets::PODModel;
using PodModelCache = std::unordered_map<std::string, std::shared_ptr<PODModel>>;

// Drops every cached model's reference, then clears the cancel byte for the next case.
void clear_model_cache(PodModelCache& cache);

}  // namespace ae

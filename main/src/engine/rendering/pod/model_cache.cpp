#include "engine/rendering/pod/model_cache.h"

namespace ae {

std::atomic<uint8_t> model_loading_cancelled{0};

void clear_model_cache(PodModelCache& cache) {
    cache.clear();
    model_loading_cancelled.store(0);
}

}  // namespace ae

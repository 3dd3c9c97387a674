#include "engine/rendering/pod/model_cache.h"

namespace ae {

void clear_model_cache(PodModelCache& cache) {
    cache.clear();
    g_model_load_cancelled.store(false, std::memory_order_relaxed);
}

}  // namespace ae

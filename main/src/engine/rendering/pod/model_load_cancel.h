// The process-wide byte that stops model loading: set once from another thread when a scene or a
// batch load is cancelled, polled without a lock by the model reader between blocks.
#pragma once

#include <atomic>

namespace ae {

extern std::atomic<bool> g_model_load_cancelled;

}  // namespace ae

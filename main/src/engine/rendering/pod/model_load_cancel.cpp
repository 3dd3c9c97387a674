/*
 * Defines the shared cancel flag; it starts false, so loading runs.
 */
#include "engine/rendering/pod/model_load_cancel.h"

namespace ae {

std::atomic<bool> g_model_load_cancelled{false};

}  // namespace ae

#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

namespace {
SharedRenderTargets s_shared_render_targets;
}

SharedRenderTargets* get_shared_render_targets() { return &s_shared_render_targets; }

void release_render_targets(SharedRenderTargets& targets) {
    targets.rebuild_flags = 0;
    targets.counter = 0;
}

}  // namespace ae

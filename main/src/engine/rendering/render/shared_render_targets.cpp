#include "engine/rendering/render/shared_render_targets.h"

#include "engine/rendering/render/render_color_pass.h"

namespace ae {

SharedRenderTargets::SharedRenderTargets() = default;
SharedRenderTargets::~SharedRenderTargets() = default;

namespace {
SharedRenderTargets s_shared_render_targets;
}

SharedRenderTargets* get_shared_render_targets() { return &s_shared_render_targets; }

void release_render_targets(SharedRenderTargets& targets) {
    targets.rebuild_flags = 0;
    targets.counter = 0;
    // The colour pass may read the main target; it goes first.
    targets.color_pass.reset();
    targets.main_target.reset();
}

}  // namespace ae

// The record the renderer's passes share across frames: what they cache per frame and what tells
// them to make their targets again. It outlives cases; the engine empties it between them so that
// nothing of one case (its lights, its targets) reaches the first frame of the next.
//
// The targets are made by the passes on first use (SceneRenderer::ensure_main_target and
// ensure_color_pass_target) and destroyed between cases.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace ae {

class RenderTarget;
class RenderColorPass;

struct SharedRenderTargets {
    SharedRenderTargets();
    ~SharedRenderTargets();
    SharedRenderTargets(const SharedRenderTargets&) = delete;
    SharedRenderTargets& operator=(const SharedRenderTargets&) = delete;

    // Every rebuild bit set: each target is made again before its next use.
    static constexpr uint32_t kRebuildAll = 0xFFFFFFFFu;

    // The light uniforms of the frame, uploaded by every pass that shades.
    std::array<float, 64> cached_values{};
    uint32_t rebuild_flags = 0;
    // Frames drawn into the current targets.
    uint32_t counter = 0;
    // The off-screen target the scene is drawn into, following the main camera's viewport.
    std::unique_ptr<RenderTarget> main_target;
    std::unique_ptr<RenderColorPass> color_pass;
};

// The one record of the process; it exists from library load on.
SharedRenderTargets* get_shared_render_targets();
// Destroys what the record holds and clears its rebuild flags and counter.
void release_render_targets(SharedRenderTargets& targets);

}  // namespace ae

// The post-processing behind glowing meshes: a bright pass into the first of five levels, each
// level half the one before, blurred down the ladder and added back up it, then added onto the
// source target. The glow chain (first view 25) draws the glowing meshes into a target of its own
// first; the post-process chain (first view 12) takes the whole scene.
#pragma once

#include <array>
#include <memory>

#include "engine/rendering/gfx/gfx_types.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_target.h"

namespace ae {

class BloomChain {
public:
    static constexpr int k_levels = 5;
    static constexpr gfx::ViewId k_post_process_first_view = 12;
    static constexpr gfx::ViewId k_post_process_last_view = 24;
    static constexpr gfx::ViewId k_glow_first_view = 25;
    static constexpr gfx::ViewId k_glow_last_view = 38;

    BloomChain() = default;
    ~BloomChain() { release(); }
    BloomChain(const BloomChain&) = delete;
    BloomChain& operator=(const BloomChain&) = delete;

    // Sizes the targets from the camera's viewport and the quality setting of the chain (rebuilt
    // only when a size changes) and lays out the views from `first_view` to `last_view`. Refused,
    // with a log line, for a viewport outside 1..8192 or a view range other than the two above.
    bool setup(const CameraEntry& camera, RenderTarget* source, gfx::ViewId first_view, gfx::ViewId last_view);
    // The passes of the views laid out by `setup`; a missing program skips its step only.
    void run();
    void release();

    // The target the glow chain's meshes are drawn into; null for the post-process chain.
    RenderTarget* get_glow_target() const { return _glow_target.get(); }
    const RenderTarget* get_level(int level) const { return _levels[size_t(level)].get(); }
    const TextureCreateInfo& get_base_info() const { return _base_info; }

    // The size divisor a quality setting gives: 3 up to 1, 2 for 2, 1 from 3 on.
    static int quality_divisor(int quality);

private:
    bool is_glow() const { return _first_view == k_glow_first_view; }
    // A level's side: the base side shifted right, at least 1 so that no level is empty.
    static int level_side(int base, int level);

    RenderTarget* _source = nullptr;
    TextureCreateInfo _color_info;
    TextureCreateInfo _depth_info;
    std::unique_ptr<RenderTarget> _glow_target;
    TextureCreateInfo _base_info;
    std::array<std::unique_ptr<RenderTarget>, k_levels> _levels;
    CameraEntry _camera;
    gfx::ViewId _first_view = 0;
    gfx::ViewId _threshold_view = 0;
    gfx::ViewId _first_downsample_view = 0;
    gfx::ViewId _first_upsample_view = 0;
    gfx::ViewId _last_view = 0;
};

}  // namespace ae

// The scene renderer's shared render targets.
#include <cmath>

#include "engine/log/log.h"
#include "engine/rendering/render/render_color_pass.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

namespace {

// Colour sampled point-wise at magnification; depth compared less-or-equal where a shadow sampler
// reads it.
constexpr uint32_t k_main_color_flags = 0x0002150A;
constexpr uint32_t k_depth_flags = 0x0002114A;
constexpr uint32_t k_color_pass_flags = 0x0000000A;

// Rejects NaN, infinities and any side below 1 or above k_max_target_side; both bounds are
// inclusive.
bool valid_side(float side) { return std::isfinite(side) && side >= 1.0f && side <= SceneRenderer::k_max_target_side; }

}  // namespace

// The size is checked before the record is touched, so a bad viewport leaves the current target as
// it is.
RenderTarget* SceneRenderer::ensure_main_target(float viewport_width, float viewport_height) {
    if (!valid_side(viewport_width) || !valid_side(viewport_height)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "main target: viewport %gx%g outside 1..%g\n", double(viewport_width),
               double(viewport_height), double(k_max_target_side));
        return nullptr;
    }
    SharedRenderTargets& shared = *get_shared_render_targets();
    if (!shared.main_target) shared.main_target = std::make_unique<RenderTarget>();
    // Truncation: a viewport 1080.7 wide gives a 1080-pixel target.
    const int width = int(viewport_width);
    const int height = int(viewport_height);
    // `create` runs on every call with the current size; keeping an unchanged target is up to
    // RenderTarget::create.
    shared.main_target->create(RenderTarget::describe_2d(gfx::TextureFormat::RGBA8, width, height, k_main_color_flags),
                               RenderTarget::describe_2d(gfx::TextureFormat::D32, width, height, k_depth_flags));
    return shared.main_target.get();
}

RenderColorPass* SceneRenderer::ensure_color_pass_target(bool make_target, int width, int height) {
    SharedRenderTargets& shared = *get_shared_render_targets();
    // The size is checked only when a target is to be made; without `make_target` the pass is
    // returned (made if needed) whatever the size.
    if (make_target && (!valid_side(float(width)) || !valid_side(float(height)))) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "colour pass: size %dx%d outside 1..%g\n", width, height,
               double(k_max_target_side));
        return nullptr;
    }
    if (!shared.color_pass) shared.color_pass = std::make_unique<RenderColorPass>();
    if (make_target) {
        shared.color_pass->create(RenderTarget::describe_2d(gfx::TextureFormat::RGBA8, width, height, k_color_pass_flags),
                                  RenderTarget::describe_2d(gfx::TextureFormat::D32, width, height, k_depth_flags));
    }
    return shared.color_pass.get();
}

}  // namespace ae

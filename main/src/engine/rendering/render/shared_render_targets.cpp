/*
 * Keeps the process-wide record as a file-scope static and hands out its address, makes a bloom
 * chain inside a caller's holder the first time one is asked for, and puts the record back to its
 * starting values between cases.
 */
#include "engine/rendering/render/shared_render_targets.h"

#include "engine/rendering/render/bloom_chain.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_color_pass.h"

namespace ae {

SharedRenderTargets::SharedRenderTargets() = default;
SharedRenderTargets::~SharedRenderTargets() = default;

namespace {
SharedRenderTargets s_shared_render_targets;
}

SharedRenderTargets* get_shared_render_targets() { return &s_shared_render_targets; }

BloomChain* get_bloom_chain(std::unique_ptr<BloomChain>* holder) {
    if (!holder) return nullptr;
    if (!*holder) *holder = std::make_unique<BloomChain>();
    return holder->get();
}

void release_render_targets(SharedRenderTargets& targets) {
    // Chains read the main target; they and the colour pass go first.
    if (targets.post_process_bloom && *targets.post_process_bloom) (*targets.post_process_bloom)->release();
    targets.post_process_bloom.reset();
    if (targets.glow_bloom) targets.glow_bloom->release();
    targets.glow_bloom.reset();
    targets.color_pass.reset();
    targets.main_target.reset();
    targets.shadow_target.reset();
    targets.shadow_material.reset();
    targets.outline_material.reset();
    targets.light_projection = glm::mat4(1.0f);
    targets.shadow_enabled = false;
    // The map counts as holding content again, so the next frame clears it.
    targets.shadow_map_has_content = true;
    targets.shadow_receiver = false;
    targets.glow_material = false;
    {
        // Only this flag is locked, since the IO thread sets it.
        std::lock_guard<std::mutex> lock(targets.mutex);
        targets.color_pass_requested = false;
    }
    // The same values as the initialiser in the header.
    targets.shadow_params = glm::vec4(-0.005f, 512.0f, 0.0f, 1.0f);
    targets.lights = LightArrays();
}

}  // namespace ae

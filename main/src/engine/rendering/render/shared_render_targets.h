// The record the renderer's passes share across frames: its off-screen targets, the shadow and
// bloom objects, what the frame found in its lists and the light uniform arrays. It outlives
// cases; the engine empties it between them so that nothing of one case (its lights, its targets)
// reaches the first frame of the next.
//
// Render thread only, except `color_pass_requested`, which the material loader sets on the IO
// thread under `mutex`.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace ae {

class BloomChain;
class NyxaMaterial;
class RenderColorPass;
class RenderTarget;

// The light uniforms the lit draws upload, rewritten in place each draw.
struct LightArrays {
    static constexpr int k_ambient = 4;
    static constexpr int k_directional = 8;
    static constexpr int k_point = 8;
    static constexpr int k_spot = 5;
    static constexpr int k_hemisphere = 5;

    std::array<glm::vec4, k_ambient> ambient{};
    std::array<glm::vec4, k_directional * 2> directional{};
    std::array<glm::vec4, k_point * 2> point{};
    std::array<glm::vec4, k_spot * 3> spot{};
    std::array<glm::vec4, k_hemisphere * 3> hemisphere{};
    std::array<glm::vec4, 3> spherical_harmonics{};
};

struct SharedRenderTargets {
    SharedRenderTargets();
    ~SharedRenderTargets();
    SharedRenderTargets(const SharedRenderTargets&) = delete;
    SharedRenderTargets& operator=(const SharedRenderTargets&) = delete;

    // The off-screen target the scene is drawn into, following the main camera's viewport.
    std::unique_ptr<RenderTarget> main_target;
    // Made by a shadow-casting light's set-up.
    std::unique_ptr<RenderTarget> shadow_target;
    std::unique_ptr<RenderColorPass> color_pass;
    std::unique_ptr<NyxaMaterial> shadow_material;
    // The chain over the whole scene, inside a holder the renderer makes when a bloom camera
    // needs the main target.
    std::unique_ptr<std::unique_ptr<BloomChain>> post_process_bloom;
    // The chain over the glowing meshes alone.
    std::unique_ptr<BloomChain> glow_bloom;
    std::unique_ptr<NyxaMaterial> outline_material;
    glm::mat4 light_projection{1.0f};

    bool shadow_enabled = false;
    // Until a frame has cleared it, the shadow map may hold an earlier case's casters.
    bool shadow_map_has_content = true;
    // What the frame's lists hold.
    bool shadow_receiver = false;
    bool glow_material = false;
    bool color_pass_requested = false;  // under `mutex`
    std::mutex mutex;

    // Bias, map size, sample type, radius: "u_shadow_uniform".
    glm::vec4 shadow_params{-0.005f, 512.0f, 0.0f, 1.0f};
    LightArrays lights;
};

// The one record of the process; it exists from library load on.
SharedRenderTargets* get_shared_render_targets();
// The post-process chain of the holder, made on first use; null without a holder.
BloomChain* get_bloom_chain(std::unique_ptr<BloomChain>* holder);
// Destroys what the record holds (chains release their targets first) and zeroes the light arrays;
// the shadow map counts as holding content again.
void release_render_targets(SharedRenderTargets& targets);

}  // namespace ae

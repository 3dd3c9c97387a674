// The lists one frame's mesh draws are sorted into by their materials' pass bits, and the
// distance orders within them. Lists point into the render queue: they live for one frame.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/rendering/render/render_queue.h"

namespace ae {

struct SharedRenderTargets;

// Bits of a material's pass word as the frame reads them.
namespace pass_bit {
constexpr uint32_t k_opaque = 0x001;
constexpr uint32_t k_transparent = 0x002;
constexpr uint32_t k_casts_shadow = 0x004;
constexpr uint32_t k_receives_shadow = 0x008;
constexpr uint32_t k_screen = 0x010;
constexpr uint32_t k_glow = 0x020;
constexpr uint32_t k_outline = 0x040;
constexpr uint32_t k_color_pass = 0x080;
constexpr uint32_t k_depth_only = 0x100;
}  // namespace pass_bit

using DrawList = std::vector<const MeshDrawEntry*>;

struct FrameLists {
    DrawList depth_only;
    DrawList color_pass;
    DrawList opaque;
    DrawList transparent;
    DrawList glow_opaque;
    DrawList glow_transparent;
    DrawList outline;
    DrawList shadow_casters;
    // Screen-space lists: A holds materials with state-flag bit 0x40, B the others.
    DrawList screen_opaque_a;
    DrawList screen_transparent_a;
    DrawList screen_opaque_b;
    DrawList screen_transparent_b;

    // Empties every list, keeping the storage.
    void clear();
    // Sorts each draw by its material's pass bits (draws without mesh or material are skipped)
    // and marks the record's shadow-receiver and glow flags for what it finds.
    void fill(const std::vector<MeshDrawEntry>& draws, SharedRenderTargets& shared);
};

// Far to near by the length of view × (centre, 1).
void sort_far_to_near(DrawList& list, const glm::mat4& view);
// Near to far by the same key.
void sort_near_to_far(DrawList& list, const glm::mat4& view);
// Screen entries by decreasing |z + the view's z translation|.
void sort_screen(DrawList& list, const glm::mat4& view);

}  // namespace ae

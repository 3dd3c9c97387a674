/*
 * Splits one frame's mesh draws into per-pass lists by their materials' pass bits, and orders a
 * list by a float key computed from the view matrix. fill clears every list first, so each frame's
 * lists hold only that frame's draws. The lists hold pointers into the vector given to fill, which
 * must stay alive and unresized while they are used. All three sorts share one comparator builder,
 * and a NaN key is mapped to infinity.
 */
#include "engine/rendering/render/frame_lists.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae {

namespace {

// Bit of a material's state flags that puts a screen draw into list A.
constexpr uint8_t k_screen_list_a = 0x40;

// A position that is not a number sorts as the farthest: a comparison with NaN would break the
// order std::sort relies on.
float ordered(float key) { return std::isnan(key) ? INFINITY : key; }

// glm::length covers all four components, w included, so a view-space centre (0, 0, -5, 1) gives
// sqrt(26), about 5.10, rather than 5.
float distance_key(const MeshDrawEntry& entry, const glm::mat4& view) {
    return ordered(glm::length(view * glm::vec4(entry.box_center[0], entry.box_center[1], entry.box_center[2], 1.0f)));
}

template <typename Less>
void sort_by_key(DrawList& list, const glm::mat4& view, float (*key)(const MeshDrawEntry&, const glm::mat4&), Less less) {
    // Keys are recomputed inside every comparison rather than cached, so sorting n entries
    // evaluates the key on the order of n log n times.
    std::sort(list.begin(), list.end(),
              [&](const MeshDrawEntry* a, const MeshDrawEntry* b) { return less(key(*a, view), key(*b, view)); });
}

// Only the centre's z plus the view's z translation counts, with no rotation applied; e.g. z = 3
// with a translation of -10 gives 7.
float screen_key(const MeshDrawEntry& entry, const glm::mat4& view) {
    return ordered(std::fabs(entry.box_center[2] + view[3][2]));
}

}  // namespace

void FrameLists::clear() {
    for (DrawList* list : {&depth_only, &color_pass, &opaque, &transparent, &glow_opaque, &glow_transparent, &outline,
                           &shadow_casters, &screen_opaque_a, &screen_transparent_a, &screen_opaque_b,
                           &screen_transparent_b}) {
        list->clear();
    }
}

void FrameLists::fill(const std::vector<MeshDrawEntry>& draws, SharedRenderTargets& shared) {
    // Clearing first keeps the last frame's pointers out. The shadow-receiver flag is reset here,
    // while the loop below only ever raises glow_material.
    clear();
    shared.shadow_receiver = false;
    for (const MeshDrawEntry& entry : draws) {
        if (!entry.mesh || !entry.material) continue;
        const uint32_t bits = entry.material->pass_bits;
        // Depth-only beats every other bit: such a draw joins no other list and raises neither
        // shared flag.
        if (bits & pass_bit::k_depth_only) {
            depth_only.push_back(&entry);
            continue;
        }
        if (bits & pass_bit::k_receives_shadow) shared.shadow_receiver = true;
        if (bits & pass_bit::k_glow) shared.glow_material = true;
        const bool glow = bits & pass_bit::k_glow;
        // Colour-pass is tested before screen and world, so each draw enters only one of these
        // three branches.
        if (bits & pass_bit::k_color_pass) {
            color_pass.push_back(&entry);
        } else if (bits & pass_bit::k_screen) {
            const bool list_a = entry.material->state_flags & k_screen_list_a;
            // Transparent is tested before opaque, so a material with both bits counts as
            // transparent; one with neither joins no screen list.
            if (bits & pass_bit::k_transparent) {
                (list_a ? screen_transparent_a : screen_transparent_b).push_back(&entry);
            } else if (bits & pass_bit::k_opaque) {
                (list_a ? screen_opaque_a : screen_opaque_b).push_back(&entry);
            }
        } else {
            if (bits & pass_bit::k_transparent) {
                transparent.push_back(&entry);
                if (glow) glow_transparent.push_back(&entry);
            } else if (bits & pass_bit::k_opaque) {
                opaque.push_back(&entry);
                if (glow) glow_opaque.push_back(&entry);
                if (bits & pass_bit::k_outline) outline.push_back(&entry);
            }
            // Shadow casting is checked apart from opacity, so a world draw with neither opaque
            // nor transparent bit can still cast. Screen and colour-pass draws never reach this
            // check.
            if (bits & pass_bit::k_casts_shadow) shadow_casters.push_back(&entry);
        }
    }
}

void sort_far_to_near(DrawList& list, const glm::mat4& view) { sort_by_key(list, view, distance_key, std::greater<float>()); }

void sort_near_to_far(DrawList& list, const glm::mat4& view) { sort_by_key(list, view, distance_key, std::less<float>()); }

// Largest screen key first.
void sort_screen(DrawList& list, const glm::mat4& view) { sort_by_key(list, view, screen_key, std::greater<float>()); }

}  // namespace ae

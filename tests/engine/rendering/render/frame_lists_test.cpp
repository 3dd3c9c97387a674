// How a frame's mesh draws are sorted into lists by their materials' pass bits and ordered by
// distance, the camera projections, and what a draw's transforms set for skinning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/rendering/render/camera_projection.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/render/shared_render_targets.h"

namespace ae::test {
namespace {

// Each entry gets its own new mesh and material, so changing one entry's material touches no
// other. The box centre sits on the z axis. Tests pass a negative z so that distances() reads it
// back as a positive distance; for example, z -5 reads as 5.
MeshDrawEntry entry_with_bits(uint32_t pass_bits, float z = 0.0f) {
    MeshDrawEntry entry;
    entry.mesh = std::make_shared<NyxaMesh>();
    entry.material = std::make_shared<NyxaMaterial>();
    entry.material->pass_bits = pass_bits;
    entry.box_center = {0.0f, 0.0f, z};
    return entry;
}

// The names of the lists that hold the entry.
std::vector<std::string> lists_holding(const FrameLists& lists, const MeshDrawEntry* entry) {
    // Names are reported in this table's order, not in the order fill() filled the lists, so each
    // case's expected names must follow this order.
    const std::pair<const char*, const DrawList*> named[] = {
        {"depth_only", &lists.depth_only},
        {"color_pass", &lists.color_pass},
        {"opaque", &lists.opaque},
        {"transparent", &lists.transparent},
        {"glow_opaque", &lists.glow_opaque},
        {"glow_transparent", &lists.glow_transparent},
        {"outline", &lists.outline},
        {"shadow_casters", &lists.shadow_casters},
        {"screen_opaque_a", &lists.screen_opaque_a},
        {"screen_transparent_a", &lists.screen_transparent_a},
        {"screen_opaque_b", &lists.screen_opaque_b},
        {"screen_transparent_b", &lists.screen_transparent_b},
    };
    std::vector<std::string> found;
    for (const auto& list : named) {
        for (const MeshDrawEntry* held : *list.second) {
            // Matching is by address, so an entry that a list held twice would be named twice.
            if (held == entry) found.emplace_back(list.first);
        }
    }
    return found;
}

TEST(FrameLists, PassBitsPlaceEachDrawInItsLists) {
    struct Case {
        uint32_t bits;
        bool screen_list_a;
        std::vector<std::string> lists;
    };
    // As the expectations show, 0x045 lands in opaque, outline and shadow_casters. 0x046 has 0x002
    // where 0x045 has 0x001, so it trades opaque for transparent and loses outline. 0x015 shares
    // bits with 0x045 yet goes only to the screen list, and 0x000 goes nowhere.
    const Case cases[] = {
        {0x081, true, {"color_pass"}},
        {0x101, true, {"depth_only"}},
        {0x045, true, {"opaque", "outline", "shadow_casters"}},
        {0x022, true, {"transparent", "glow_transparent"}},
        {0x021, true, {"opaque", "glow_opaque"}},
        // Outlines are for opaque meshes only; shadows are cast whatever the mesh's kind.
        {0x046, true, {"transparent", "shadow_casters"}},
        {0x004, true, {"shadow_casters"}},
        {0x011, true, {"screen_opaque_a"}},
        {0x012, true, {"screen_transparent_a"}},
        {0x011, false, {"screen_opaque_b"}},
        {0x012, false, {"screen_transparent_b"}},
        {0x015, true, {"screen_opaque_a"}},
        {0x000, true, {}},
    };
    for (const Case& c : cases) {
        // std::hex stays in effect for the rest of the message, so a failing case prints as, for
        // example, "45 list A 1".
        SCOPED_TRACE(testing::Message() << std::hex << c.bits << " list A " << c.screen_list_a);
        std::vector<MeshDrawEntry> draws{entry_with_bits(c.bits)};
        // The B cases clear bit 0x40 of the material's state_flags. The A cases leave the flags as
        // a new material has them and expect the A lists, so that bit picks between the A and B
        // screen lists.
        if (!c.screen_list_a) draws[0].material->state_flags &= uint8_t(~0x40);
        SharedRenderTargets shared;
        FrameLists lists;
        lists.fill(draws, shared);
        // &draws[0] stays valid because draws is not resized after fill().
        EXPECT_EQ(lists_holding(lists, &draws[0]), c.lists);
    }
}

TEST(FrameLists, ReceiverAndGlowFlagsFollowTheDrawsAndIncompleteDrawsAreSkipped) {
    SharedRenderTargets shared;
    // This is set beforehand to show that fill() overwrites the flag rather than only raising it:
    // with a lone 0x001 draw it ends false.
    shared.shadow_receiver = true;
    FrameLists lists;
    std::vector<MeshDrawEntry> draws{entry_with_bits(0x001)};
    lists.fill(draws, shared);
    EXPECT_FALSE(shared.shadow_receiver);
    EXPECT_FALSE(shared.glow_material);

    // The second fill sees three draws. 0x029 is expected to raise both flags, and the third keeps
    // bits 0x001 but loses its mesh.
    draws.push_back(entry_with_bits(0x029));
    draws.push_back(entry_with_bits(0x001));
    draws.back().mesh.reset();
    lists.fill(draws, shared);
    EXPECT_TRUE(shared.shadow_receiver);
    EXPECT_TRUE(shared.glow_material);
    // The count is two, not three: the meshless draw is left out, and the draw from the first fill
    // is not counted again, so fill() starts the lists afresh on each call.
    EXPECT_EQ(lists.opaque.size(), 2u);
}

// Negates z, turning the negative z that entry_with_bits was given back into a distance; for
// example, box_center z -3 gives 3.
std::vector<float> distances(const DrawList& list) {
    std::vector<float> found;
    for (const MeshDrawEntry* entry : list) found.push_back(-entry->box_center[2]);
    return found;
}

TEST(FrameLists, TransparentDrawsGoFarToNearOpaqueOnesNearToFarAndScreenOnesByDepth) {
    std::vector<MeshDrawEntry> draws;
    // The distances are pushed out of order (1, 5, 3) so that each sort has work to do.
    // Transparent draws use 0x002 and opaque ones use 0x001.
    for (float distance : {1.0f, 5.0f, 3.0f}) draws.push_back(entry_with_bits(0x002, -distance));
    for (float distance : {1.0f, 5.0f, 3.0f}) draws.push_back(entry_with_bits(0x001, -distance));
    // Not a number: the order must stay sound, and the draw still comes.
    draws.push_back(entry_with_bits(0x001, NAN));
    SharedRenderTargets shared;
    FrameLists lists;
    lists.fill(draws, shared);
    const glm::mat4 view(1.0f);
    sort_far_to_near(lists.transparent, view);
    sort_near_to_far(lists.opaque, view);
    EXPECT_EQ(distances(lists.transparent), (std::vector<float>{5, 3, 1}));
    ASSERT_EQ(lists.opaque.size(), 4u);
    // Only the first three are compared, which also requires the NaN draw to end up last, after
    // every numbered distance.
    EXPECT_EQ(distances(DrawList(lists.opaque.begin(), lists.opaque.begin() + 3)), (std::vector<float>{1, 3, 5}));

    // The distance in the camera's space: a view that moves everything 6 along z puts 5 nearest.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 6.0f));
    // Under this view, the view-space z of distances 1, 3 and 5 becomes 5, 3 and 1, so far-to-near
    // now starts with distance 1.
    sort_far_to_near(lists.transparent, moved);
    EXPECT_EQ(distances(lists.transparent), (std::vector<float>{1, 3, 5}));

    // Screen draws: |z + the view's z translation|, largest first.
    DrawList screen{&draws[0], &draws[1], &draws[2]};
    // Worked: z -1 gives |-1 + 6| = 5, z -3 gives 3, and z -5 gives 1. Largest first puts distance
    // 1, then 3, then 5.
    sort_screen(screen, moved);
    EXPECT_EQ(distances(screen), (std::vector<float>{1, 3, 5}));
}

TEST(CameraProjection, PerspectiveTakesTheGivenAspectAndOrthographicMapsItsBox) {
    // Mode 0 reads field of view in degrees, near and far from the first three values, and the
    // third argument is used as the aspect. So [1][1] = 1 / tan(30°) = 1.7320508, and [0][0] =
    // 1.7320508 / 0.5625 = 3.0792015.
    const glm::mat4 perspective = camera_projection(0, {60.0f, 0.1f, 10000.0f, 0, 0, 0}, 720.0f / 1280.0f);
    EXPECT_NEAR(perspective[1][1], 1.7320508f, 1e-6f);
    EXPECT_NEAR(perspective[0][0], 3.0792015f, 1e-6f);
    // The clip w takes -z and no constant w is added, as in an OpenGL-style perspective with clip
    // depth -1 to 1.
    EXPECT_EQ(perspective[2][3], -1.0f);
    EXPECT_EQ(perspective[3][3], 0.0f);
    EXPECT_NEAR(perspective[3][2], -2.0f * 0.1f * 10000.0f / (10000.0f - 0.1f), 1e-6f);

    // Mode 1 reads the six values as left 0, right 1080, bottom 0, top 1600, near -1 and far 1.
    // The 0.5 aspect does not stretch the box, since its far corner still lands on x and y of 1.
    const glm::mat4 ortho = camera_projection(1, {0.0f, 1080.0f, 0.0f, 1600.0f, -1.0f, 1.0f}, 0.5f);
    const glm::vec4 corner = ortho * glm::vec4(1080.0f, 1600.0f, 0.0f, 1.0f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    // z = 1 is the far end of the -1 to 1 depth range, so it maps to clip z -1.
    const glm::vec4 origin = ortho * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(origin.x, -1.0f, 1e-6f);
    EXPECT_NEAR(origin.z, -1.0f, 1e-6f);
}

TEST(DrawTransforms, BoneCountsChooseTheLimitAndAreCappedAtEighty) {
    struct Case {
        int bones;
        const char* limit;
        int uploaded;
    };
    // At 64 bones and above the high limit is defined, and below 64 the low one. Any count above
    // 80 uploads only 80 matrices.
    const Case cases[] = {{100, "NYXA_HIGH_BONE_LIMIT", 80}, {81, "NYXA_HIGH_BONE_LIMIT", 80},
                          {80, "NYXA_HIGH_BONE_LIMIT", 80},  {64, "NYXA_HIGH_BONE_LIMIT", 64},
                          {63, "NYXA_LOW_BONE_LIMIT", 63},   {1, "NYXA_LOW_BONE_LIMIT", 1}};
    // A hundred matrices means even the 100-bone case reads only filled memory. Each entry points
    // into this vector and does not own it.
    std::vector<glm::mat4> bones(100, glm::mat4(1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bones);
        MeshDrawEntry entry = entry_with_bits(0x001);
        entry.bone_count = c.bones;
        entry.bones = bones.data();
        EXPECT_EQ(set_draw_transforms(entry), c.uploaded);
        // The count is checked first so that a missing define fails here instead of throwing from
        // at().
        ASSERT_EQ(entry.material->defines.count("NYXA_BONE_LIMIT"), 1u);
        EXPECT_EQ(entry.material->defines.at("NYXA_BONE_LIMIT"), HashedName(c.limit));
    }
    // No bones: no skinning, the material untouched.
    MeshDrawEntry rigid = entry_with_bits(0x001);
    // A bone count without a bones array: bones keeps the value entry_with_bits left, and the
    // result must still be 0.
    rigid.bone_count = 5;
    EXPECT_EQ(set_draw_transforms(rigid), 0);
    EXPECT_EQ(rigid.material->defines.count("NYXA_BONE_LIMIT"), 0u);
}

}  // namespace
}  // namespace ae::test

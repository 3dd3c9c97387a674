// Bones, morph targets and the node matrix move the squares of every program that deforms, by
// whole pixels: 2 units span the 64-pixel target, so 0.25 units are 8 pixels.
#include "mesh_program_fixture.h"

namespace ae::test::mesh_programs {
namespace {

constexpr int k_row = 32;

// The programs that place a deformed mesh, with the choices of their skinned and morphed forms.
struct Deforming {
    const char* program;
    bool morphs;  // by its morph define, or always where it has none
    const char* morph_group;
};

const Deforming k_deforming[] = {
    {"mesh", true, "NYXA_USE_MORPH"},   {"warp", true, "NYXA_USE_MORPH"}, {"outline", true, nullptr},
    {"mojo_rgba", false, nullptr},      {"occlusion", false, nullptr},    {"shadow_simple", false, nullptr},
};

class MeshDeformationTest : public MeshProgramTest {
protected:
    void SetUp() override {
        MeshProgramTest::SetUp();
        white = solid_texture(255, 255, 255, 255);
    }
    // The covered columns of the middle row.
    std::pair<int, int> span(const MeshDraw& draw, const std::function<void()>& setup) {
        const std::vector<uint8_t> pixels = draw_and_read({draw}, [&] {
            default_uniforms();
            uniform("u_silhouette_color", {0, 1, 0, 1});
            uniform("u_mojo_fator", {0, 2, 0.5f, 0});
            setup();
            bind("s_texColor", white);
            bind("s_cameraBackground", white);
        });
        return covered_span(pixels, k_row);
    }

    gfx::TextureHandle white;
};

TEST_F(MeshDeformationTest, BonesMoveTheSquareByTheirWeights) {
    for (const Deforming& entry : k_deforming) {
        SCOPED_TRACE(entry.program);
        MeshDraw draw;
        draw.program = entry.program;
        const std::pair<int, int> rest = span(draw, [] {});
        ASSERT_GE(rest.first, 0);
        draw.choices = {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}};
        // Bone 1 moves right; a vertex fully on it follows.
        draw.square.bones = {1, 0, 0, 0};
        auto moved = span(draw, [&] { bones(2, 1, {0.25f, 0, 0}); });
        EXPECT_EQ(moved, std::make_pair(rest.first + 8, rest.second + 8));
        // Identity bones leave it where it was.
        EXPECT_EQ(span(draw, [&] { bones(2); }), rest);
        // Half on a bone moved right, half on one moved left: no move.
        draw.square.bones = {0, 1, 0, 0};
        draw.square.weights = {0.5f, 0.5f, 0, 0};
        auto two_bones = [&](float first_x, float second_x, float per_vertex) {
            return span(draw, [&] {
                uniform("u_bones_per_vertex", {per_vertex, 0, 0, 0});
                std::vector<float> rows[3];
                for (float x : {first_x, second_x}) {
                    rows[0].insert(rows[0].end(), {1, 0, 0, x});
                    rows[1].insert(rows[1].end(), {0, 1, 0, 0});
                    rows[2].insert(rows[2].end(), {0, 0, 1, 0});
                }
                uniform("u_skinMatRow1", rows[0]);
                uniform("u_skinMatRow2", rows[1]);
                uniform("u_skinMatRow3", rows[2]);
            });
        };
        EXPECT_EQ(two_bones(0.25f, -0.25f, 2), rest);
        // Only the first u_bones_per_vertex weights count.
        EXPECT_EQ(two_bones(0, 0.5f, 2), std::make_pair(rest.first + 8, rest.second + 8));
        EXPECT_EQ(two_bones(0, 0.5f, 1), rest);
    }
}

TEST_F(MeshDeformationTest, MorphTargetMovesTheSquareByItsInfluence) {
    for (const Deforming& entry : k_deforming) {
        if (!entry.morphs) continue;
        SCOPED_TRACE(entry.program);
        MeshDraw draw;
        draw.program = entry.program;
        const std::pair<int, int> rest = span(draw, [] {});
        if (entry.morph_group) draw.choices = {{entry.morph_group, "NYXA_ENABLED"}};
        // The target under test is the last of nine; the others move nothing.
        for (int target = 0; target < 8; ++target) draw.morph_targets.push_back(morph_target(target, {0, 0, 0}));
        draw.morph_targets.push_back(morph_target(8, {0.25f, 0, 0}));
        for (float influence : {1.0f, 0.0f}) {
            std::vector<float> influences(16, 0.0f);
            influences[8] = influence;
            const std::pair<int, int> moved = span(draw, [&] {
                uniform("u_morphTargetCount", {9, 0, 0, 0});
                uniform("u_morphTargetInfluences", influences);
            });
            const int by = influence > 0 ? 8 : 0;
            EXPECT_EQ(moved, std::make_pair(rest.first + by, rest.second + by)) << influence;
        }
        // A target past the count is left out.
        std::vector<float> influences(16, 0.0f);
        influences[8] = 1.0f;
        EXPECT_EQ(span(draw, [&] {
                      uniform("u_morphTargetCount", {8, 0, 0, 0});
                      uniform("u_morphTargetInfluences", influences);
                  }),
                  rest);
    }
}

TEST_F(MeshDeformationTest, NodeMatrixMovesRigidSquaresOnly) {
    for (const Deforming& entry : k_deforming) {
        SCOPED_TRACE(entry.program);
        MeshDraw draw;
        draw.program = entry.program;
        const std::pair<int, int> rest = span(draw, [] {});
        draw.node = translation(0.25f, 0, 0);
        EXPECT_EQ(span(draw, [] {}), std::make_pair(rest.first + 8, rest.second + 8));
        draw.choices = {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}};
        EXPECT_EQ(span(draw, [&] { bones(1); }), rest) << "bones carry the node's part for skinned meshes";
    }
}

// The passes upload up to 80 bones; the outline and the shadow map follow the last of them.
TEST_F(MeshDeformationTest, SeventyBoneMeshOutlineAndShadowFollowBoneSixtyNine) {
    for (const char* name : {"outline", "shadow_simple"}) {
        SCOPED_TRACE(name);
        MeshDraw draw;
        draw.program = name;
        const std::pair<int, int> rest = span(draw, [] {});
        draw.choices = {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}};
        draw.square.bones = {69, 0, 0, 0};
        EXPECT_EQ(span(draw, [&] { bones(70, 69, {0.25f, 0, 0}); }), std::make_pair(rest.first + 8, rest.second + 8));
    }
}

// Bone indices come from model files: one past the 80 bones reads the last bone, not memory
// after the array.
TEST_F(MeshDeformationTest, BoneIndexPastTheArrayReadsTheLastBone) {
    MeshDraw draw;
    draw.program = "mesh";
    const std::pair<int, int> rest = span(draw, [] {});
    draw.choices = {{"NYXA_MESH_TYPE", "NYXA_MESH_SKIN"}};
    draw.square.bones = {200, 0, 0, 0};
    EXPECT_EQ(span(draw, [&] { bones(80, 79, {0.25f, 0, 0}); }), std::make_pair(rest.first + 8, rest.second + 8));
}

}  // namespace
}  // namespace ae::test::mesh_programs

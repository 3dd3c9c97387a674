// Frames of the scene renderer drawn for real with the built-in programs into a framebuffer that
// stands in for the engine stage's, read back and compared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/rendering/render/bloom_chain.h"
#include "engine/rendering/render/render_color_pass.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "scene_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

constexpr std::array<float, 4> k_red{1, 0, 0, 1};
constexpr std::array<float, 4> k_green{0, 1, 0, 1};
constexpr std::array<float, 4> k_half_blue{0, 0, 1, 0.5f};

void expect_near(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance) {
    for (size_t c = 0; c < 4; ++c) EXPECT_LE(std::abs(actual[c] - expected[c]), tolerance) << "channel " << c;
}

class SceneRendererTest : public SceneTest {
protected:
    // Red on the left half at depth 1, half-transparent blue over everything at depth 0.5 and a
    // green 16-pixel square in the lower-left corner of the screen.
    void fill_scene() {
        queue.add_camera(perspective());
        queue.add_camera(orthographic());
        queue.add_mesh_draw(draw(material(0x001, k_red), {-1, -1, -1}, {1, 2}));
        queue.add_mesh_draw(draw(material(0x002, k_half_blue), {-0.5f, -0.5f, -0.5f}, {1, 1}));
        queue.add_mesh_draw(draw(material(0x011, k_green), {0, 0, 0}, {16, 16}));
    }
    void expect_scene(const std::vector<uint8_t>& picture, int tolerance) {
        SCOPED_TRACE("scene");
        expect_near(at(picture, 8, 8), {0, 255, 0, 255}, tolerance);
        // Alpha blends as colour does: half of the red's 1 and half of the blue's 0.5.
        expect_near(at(picture, 8, 40), {128, 0, 128, 191}, tolerance + 1);
        expect_near(at(picture, 40, 40), {0, 0, 128, 64}, tolerance + 1);
    }
};

TEST_F(SceneRendererTest, OpaqueTransparentAndScreenDrawsReachTheEngineFramebuffer) {
    fill_scene();
    const std::vector<uint8_t> direct = run_frame();
    expect_scene(direct, 0);
    EXPECT_EQ(get_shared_render_targets()->main_target, nullptr);

    // With the colour pass asked for, the scene goes through the main target and the final copy.
    {
        SharedRenderTargets& shared = *get_shared_render_targets();
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.color_pass_requested = true;
    }
    renderer->ensure_color_pass_target(false, 0, 0);
    const std::vector<uint8_t> copied = run_frame();
    ASSERT_NE(get_shared_render_targets()->main_target, nullptr);
    expect_scene(copied, 1);
}

TEST_F(SceneRendererTest, WithoutAnEnabledCameraOnlyTheClearIsDrawn) {
    queue.add_mesh_draw(draw(material(0x001, k_red), {-1, -1, -1}, {2, 2}));
    CameraEntry disabled = perspective();
    disabled.enabled = false;
    queue.add_camera(disabled);
    fill_stage(0, 0, 1, 1);
    record();
    for (gfx::ViewId view = 0; view < SceneRenderer::k_view_count; ++view) EXPECT_EQ(draws_on(view), 0u);
    EXPECT_EQ(renderer->get_main_camera(), nullptr);
    frame();
    std::vector<uint8_t> pixels;
    on_gl([&] { pixels = stage.read(); });
    EXPECT_EQ(at(pixels, 32, 32), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(SceneRendererTest, WithoutTheEngineFramebufferNothingIsDrawnAndOneLineSaysSo) {
    fill_scene();
    fill_stage(1, 0, 0, 1);
    set_engine_framebuffer_id(-1);
    LogCapture log;
    run_frame();
    const std::vector<uint8_t> picture = run_frame();
    EXPECT_EQ(at(picture, 8, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(log.matching("no back buffer").size(), 1u);
}

TEST_F(SceneRendererTest, AfterABloomFrameAFrameWithoutGlowStillShowsTheScene) {
    queue.add_camera(perspective(true));
    auto glowing = material(0x021, k_red);
    queue.add_mesh_draw(draw(glowing, {-1, -1, -1}, {1, 2}));
    queue.add_mesh_draw(draw(material(0x001, k_green), {0, -1, -1}, {1, 2}));
    const std::vector<uint8_t> bloom = run_frame();
    ASSERT_NE(get_shared_render_targets()->main_target, nullptr);
    EXPECT_GE(at(bloom, 16, 32)[0], 250);
    EXPECT_GE(at(bloom, 48, 32)[1], 250);

    // The same scene, nothing glowing, in other colours: what the stage shows is this frame.
    queue.clear();
    queue.add_camera(perspective(true));
    queue.add_mesh_draw(draw(material(0x001, k_green), {-1, -1, -1}, {1, 2}));
    queue.add_mesh_draw(draw(material(0x001, k_red), {0, -1, -1}, {1, 2}));
    const std::vector<uint8_t> plain = run_frame();
    EXPECT_EQ(at(plain, 16, 32), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(plain, 48, 32), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(SceneRendererTest, BloomSpreadsABrightQuadsLightPastItsEdge) {
    struct Case {
        bool bloom;
        bool spread;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.bloom);
        queue.clear();
        queue.add_camera(perspective(c.bloom));
        queue.add_mesh_draw(draw(material(0x021, {1, 1, 1, 1}), {-1, -1, -1}, {1, 2}));
        const std::vector<uint8_t> picture = run_frame();
        EXPECT_EQ(at(picture, 16, 32)[0], 255);
        // Just right of the edge.
        EXPECT_EQ(at(picture, 34, 32)[0] > 0, c.spread);
    }
}

// The last-draw picture is made by the frame itself: a blend-mode material samples what the frame
// had drawn when its draw came.
TEST_F(SceneRendererTest, ABlendModeDrawSeesThePictureDrawnBeforeIt) {
    queue.add_camera(perspective());
    queue.add_mesh_draw(draw(material(0x001, k_red), {-1, -1, -1}, {1, 2}));
    auto added = material(0x002, {0, 0, 1, 1});
    added->set_blend_type_by_name("Added");
    queue.add_mesh_draw(draw(added, {-0.5f, -0.5f, -0.5f}, {1, 1}));
    const uint32_t copies = gfx::get_stats().last_draw_copies;
    const std::vector<uint8_t> picture = run_frame();
    EXPECT_GT(gfx::get_stats().last_draw_copies, copies);
    const GpuTextureRef last = resources->find_texture("lastDrawTex");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(added->get_texture("s_lastDrawTex"), last);
    std::vector<uint8_t> seen;
    on_gl([&] { seen = read_texture(GLuint(gfx::get_internal(last->handle)), k_side, k_side); });
    EXPECT_EQ(at(seen, 16, 32), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(seen, 48, 32), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_GE(at(picture, 48, 32)[2], 250);
}

// A material named for no program (as a plane's stays when the case's common configuration maps
// no shader for its role) is left out of the picture; one line a name says so, again after a reset.
TEST_F(SceneRendererTest, AMaterialNamingNoProgramIsLeftOutAndOneLineANameSaysSo) {
    queue.add_camera(perspective());
    auto unknown = material(0x001, k_red);
    unknown->set_name("json");
    queue.add_mesh_draw(draw(unknown, {-1, -1, -1}, {1, 1}));
    queue.add_mesh_draw(draw(unknown, {-1, 0, -1}, {1, 1}));
    queue.add_mesh_draw(draw(material(0x001, k_green), {0, -1, -1}, {1, 2}));
    LogCapture log;
    run_frame();
    const std::vector<uint8_t> picture = run_frame();
    EXPECT_EQ(at(picture, 16, 16), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(at(picture, 16, 48), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(at(picture, 48, 32), (std::array<int, 4>{0, 255, 0, 255}));
    const char* const line = "meshes of material \"json\" are not drawn";
    EXPECT_EQ(log.matching(line).size(), 1u);
    EXPECT_EQ(log.matching("meshes of material").size(), 1u);

    on_gl([&] { renderer->reset(); });
    run_frame();
    EXPECT_EQ(log.matching(line).size(), 2u);
}

using MeshBindingTest = SceneTest;

// A buffer without a live handle takes no stream: the one after it moves up into its place.
TEST_F(MeshBindingTest, ABufferWithoutAHandleLeavesItsStreamToTheNext) {
    auto mesh = make_quad();
    auto third = make_quad();
    auto hollow = std::make_shared<VertexBuffer>();
    hollow->handles = std::make_shared<VBHandle>();
    mesh->vertex_buffers.push_back(hollow);
    mesh->vertex_buffers.push_back(third->vertex_buffers.front());
    on_gl([&] {
        bind_mesh_buffers(*mesh);
        gfx::submit(7, gfx::ProgramHandle{});
    });
    const std::vector<gfx::PendingDraw> pending = gfx::get_pending_draws(7);
    ASSERT_EQ(pending.size(), 1u);
    const std::vector<uint16_t>& streams = pending[0].streams;
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], mesh->vertex_buffers[0]->handles->static_handle.idx);
    EXPECT_EQ(streams[1], third->vertex_buffers.front()->handles->static_handle.idx);
    frame();
}

// Row k of each bone, in bone order, as many bones as were uploaded.
TEST_F(MeshBindingTest, SkinningUploadsEachBonesRowsInOrder) {
    std::vector<glm::mat4> bones(90);
    for (size_t b = 0; b < bones.size(); ++b) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) bones[b][c][r] = float(b * 100 + size_t(c) * 10 + size_t(r));
        }
    }
    MeshDrawEntry entry = draw(material(0x001, {1, 1, 1, 1}), {0, 0, 0}, {1, 1});
    entry.bone_count = int(bones.size());
    entry.bone_matrices = &bones[0][0][0];
    on_gl([&] {
        ASSERT_EQ(set_draw_transforms(entry), 80);
        gfx::submit(7, gfx::ProgramHandle{});
    });
    const std::vector<float> second_row = written(7, "u_skinMatRow2");
    ASSERT_EQ(second_row.size(), 80u * 4u);
    // Bone 3, row 1: (column 0, row 1), (1, 1), (2, 1), (3, 1).
    EXPECT_EQ((std::vector<float>(second_row.begin() + 12, second_row.begin() + 16)),
              (std::vector<float>{301, 311, 321, 331}));
    EXPECT_EQ(second_row.back(), 7931.0f);
    frame();
}


using FeedbackPassTest = SceneTest;

TEST_F(FeedbackPassTest, EachEntryReadsItsInputsOnConsecutiveStreamsOnViewOne) {
    const gfx::ProgramHandle program = database->get_program("morph_targets_feedback", {});
    ASSERT_TRUE(gfx::is_valid(program));
    auto first = make_quad();
    auto second = make_quad();
    auto output = make_quad();
    FeedbackEntry entry;
    entry.output = output->vertex_buffers.front()->handles->static_handle;
    entry.program = program;
    entry.inputs = {first->vertex_buffers.front()->handles->static_handle,
                    second->vertex_buffers.front()->handles->static_handle};
    // More inputs than the device has streams: refused whole.
    FeedbackEntry too_wide = entry;
    too_wide.inputs.assign(gfx::k_max_vertex_streams + 1, entry.inputs[0]);
    LogCapture log;
    on_gl([&] { renderer->draw_feedback({entry, too_wide}); });
    const std::vector<gfx::PendingDraw> pending = gfx::get_pending_draws(SceneRenderer::k_feedback_view);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].program.idx, program.idx);
    EXPECT_EQ(pending[0].streams, (std::vector<uint16_t>{entry.inputs[0].idx, entry.inputs[1].idx}));
    EXPECT_EQ(log.matching("morph feedback").size(), 1u);
    on_gl([&] { gfx::flush_without_submit(); });
}

}  // namespace
}  // namespace ae::test

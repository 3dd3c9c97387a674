// Memory blocks, shader blobs and programs: what is refused, what is logged, and that every
// block is released exactly once however its call ends.
#include "gfx_fixture.h"

namespace ae::test {
namespace {

// Counts the releases of the blocks made with `block`.
struct ReleaseCounter {
    // Bumped once by each release callback of a block made with block.
    int releases = 0;
    // Release callback: user is the ReleaseCounter whose block was released; the data pointer is
    // not used.
    static void release(void*, void* user) { ++static_cast<ReleaseCounter*>(user)->releases; }
    // Wraps the caller's data in a block whose release callback counts on this counter, so the
    // counter must outlive every block it makes.
    const gfx::Memory* block(const void* data, uint32_t size) { return gfx::make_ref(data, size, release, this); }
};

// Sixteen zero bytes used as the source of every block in this file.
constexpr uint8_t k_texels[16] = {};

class ResourceTest : public GfxTest {};

// Each case gets a fresh counter and must see exactly one release, whether its call succeeds, is
// refused or is still queued at shutdown.
TEST_F(ResourceTest, EveryBlockIsReleasedOnceWhateverBecomesOfItsCall) {
    const std::vector<uint8_t> vs = shader_blob('V', 1, k_textured_vs);
    gfx::VertexLayout empty;
    empty.begin().end();
    struct Case {
        const char* name;
        std::function<void(ReleaseCounter&)> call;
        // Cases whose block is accepted, plus the texture given too few bytes, get a second frame
        // before the count is checked; the rest get one.
        bool run_frame;
    };
    const std::vector<Case> cases = {
        {"texture made", [](ReleaseCounter& c) { gfx::create_texture_2d(2, 2, false, 1, gfx::TextureFormat::RGBA8, 0, c.block(k_texels, 16)); }, true},
        {"texture of an unknown format", [](ReleaseCounter& c) { gfx::create_texture_2d(2, 2, false, 1, gfx::TextureFormat::Enum(7), 0, c.block(k_texels, 16)); }, false},
        {"texture given too few bytes", [](ReleaseCounter& c) { gfx::create_texture_2d(4, 4, false, 1, gfx::TextureFormat::RGBA8, 0, c.block(k_texels, 16)); }, true},
        {"vertex buffer of an empty layout", [&](ReleaseCounter& c) { gfx::create_vertex_buffer(c.block(k_texels, 16), empty); }, false},
        {"update of an invalid buffer", [](ReleaseCounter& c) { gfx::update(gfx::DynamicVertexBufferHandle{}, 0, c.block(k_texels, 16)); }, false},
        {"update of an invalid texture", [](ReleaseCounter& c) { gfx::update_texture_2d(gfx::TextureHandle{}, 0, 0, 0, 0, 1, 1, c.block(k_texels, 4)); }, false},
        {"shader made", [&](ReleaseCounter& c) { gfx::create_shader(c.block(vs.data(), uint32_t(vs.size()))); }, true},
        {"bad shader blob", [](ReleaseCounter& c) { gfx::create_shader(c.block(k_texels, 16)); }, false},
        {"work queued at shutdown", [](ReleaseCounter& c) {
             gfx::create_index_buffer(c.block(k_texels, 16));
             // Shuts down with the index buffer's block still queued, then starts the layer again
             // so the fixture's TearDown still has a layer to shut down.
             gfx::shutdown();
             gfx::init();
         }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ReleaseCounter counter;
        // The call, its frames and any shutdown all run in one task on the render worker, so every
        // release has happened before the count is read.
        on_gl([&] {
            test.call(counter);
            if (test.run_frame) gfx::frame();
            gfx::frame();
        });
        EXPECT_EQ(counter.releases, 1);
    }
    // Blocks made by alloc and copy are freed by the layer too (the leak checker sees the rest).
    gfx::create_index_buffer(gfx::alloc(12));
    gfx::create_index_buffer(gfx::copy(k_texels, 16));
}

TEST_F(ResourceTest, ReleaseCallbacksMayCallBackIntoTheLayer) {
    // Each release makes a uniform: no lock of the layer is held while callbacks run.
    static int made = 0;
    made = 0;
    auto reenter = [](void*, void*) { made += gfx::is_valid(gfx::create_uniform("u_reentered", gfx::UniformType::Vec4)); };
    on_gl([&] {
        // Four callbacks follow: the unknown-format texture and the invalid update release at
        // once, the index buffer created before frame is released during it, and the one queued
        // before shutdown is released by shutdown.
        gfx::create_texture_2d(2, 2, false, 1, gfx::TextureFormat::Enum(7), 0, gfx::make_ref(k_texels, 16, reenter));
        gfx::update(gfx::DynamicIndexBufferHandle{}, 0, gfx::make_ref(k_texels, 16, reenter));
        gfx::create_index_buffer(gfx::make_ref(k_texels, 16, reenter));
        gfx::frame();
        gfx::create_index_buffer(gfx::make_ref(k_texels, 16, reenter));
        // The callback released here runs while the layer is down, so its create_uniform gives an
        // invalid handle and made stays at 3.
        gfx::shutdown();
        gfx::init();
    });
    // The last callback ran after shutdown, before the layer was started again.
    EXPECT_EQ(made, 3);
}

TEST_F(ResourceTest, EmptyLayoutUploadsAreRefusedWithALogLine) {
    LogCapture log;
    gfx::VertexLayout empty;
    // The layout has a stride of 12 bytes but no attribute.
    empty.begin().skip(12).end();
    EXPECT_FALSE(gfx::is_valid(gfx::create_vertex_buffer(gfx::copy(k_texels, 16), empty)));
    EXPECT_FALSE(gfx::is_valid(gfx::create_dynamic_vertex_buffer(gfx::copy(k_texels, 16), empty)));
    // One log line for each refused call, static and dynamic.
    EXPECT_EQ(log.matching("the vertex layout has no attributes").size(), 2u);
}

TEST_F(ResourceTest, UnreadableBlobsGiveTheInvalidHandleAndALogLine) {
    const std::string code = "void main() {}";
    std::vector<uint8_t> overrun = shader_blob('V', 1, code);
    // Removing 8 bytes drops the trailing 0 and the last 7 text bytes, so the stored size promises
    // 7 more bytes than remain.
    overrun.resize(overrun.size() - 8);  // the counted text runs past the end
    std::vector<uint8_t> cut_uniform = shader_blob('F', 1, code, 5, {"u_color"});
    // Tag (4) + hash (4) + count (2) + the name's length byte (1) + the first name byte: the
    // record ends after 12 bytes.
    cut_uniform.resize(12);  // inside the uniform record
    // Only version 5 of a 'V' or 'F' blob is accepted: 'X', the compute tag 'C', and versions 4
    // and 6 are all refused, as is a blob with empty text.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"wrong tag", shader_blob('X', 1, code)},
        {"compute tag", shader_blob('C', 1, code)},
        {"older version", shader_blob('V', 1, code, 4)},
        {"newer version", shader_blob('F', 1, code, 6)},
        {"text overruns", overrun},
        {"uniform cut short", cut_uniform},
        {"tag only", {'V', 'S', 'H', 5}},
        {"no text", shader_blob('V', 1, "")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.first);
        LogCapture log;
        EXPECT_FALSE(gfx::is_valid(gfx::create_shader(gfx::copy(test.second.data(), uint32_t(test.second.size())))));
        EXPECT_TRUE(log.contains("shader blob refused"));
    }
}

TEST_F(ResourceTest, ProgramsNeedMatchingHashesAndWorkingShaders) {
    LogCapture log;
    const std::string fs = "#version 300 es\nprecision highp float;\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    // Shader hashes 1 and 2 differ, so the program is refused and the mismatch is logged.
    EXPECT_FALSE(gfx::is_valid(gfx::create_program(make_shader('V', k_textured_vs, 1), make_shader('F', fs, 2))));
    EXPECT_TRUE(log.contains("shader hashes"));
    // Two fragment shaders, or an invalid fragment handle, also give the invalid program handle.
    EXPECT_FALSE(gfx::is_valid(gfx::create_program(make_shader('F', fs), make_shader('F', fs))));
    EXPECT_FALSE(gfx::is_valid(gfx::create_program(make_shader('V', k_textured_vs), gfx::ShaderHandle{})));

    // A shader that does not compile gives a program whose draws are skipped, with GL's reasons logged.
    target(2, 2);
    gfx::ProgramHandle broken = make_program("#version 300 es\nvoid main() { undefined_call(); }\n");
    // The program handle is valid even though the fragment shader cannot compile; only its draws
    // are skipped.
    ASSERT_TRUE(gfx::is_valid(broken));
    gfx::VertexBufferHandle vb = gfx::create_vertex_buffer(gfx::copy(k_quad, sizeof(k_quad)), textured_layout());
    on_gl([&] {
        gfx::set_vertex_buffer(0, vb);
        gfx::set_state(gfx::STATE_DEFAULT | gfx::STATE_PT_TRISTRIP);
        gfx::submit(0, broken);
        gfx::frame();
    });
    EXPECT_TRUE(log.contains("does not compile"));
    EXPECT_TRUE(log.contains("undefined_call"));
    // The skipped draw leaves the opaque black clear on all 4 pixels.
    EXPECT_EQ(read_colour(2, 2), solid(4, 0, 0, 0, 255));
}

}  // namespace
}  // namespace ae::test

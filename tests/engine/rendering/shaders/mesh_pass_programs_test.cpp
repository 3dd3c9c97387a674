// The programs of the passes around the mesh shading: outline, occluder, camera warp, the
// camera-relit texture and the morph feedback blend.
#include "mesh_program_fixture.h"

namespace ae::test::mesh_programs {
namespace {

// Adds a camera picture whose every texel the test knows, so the warp test can compare the whole
// read-back with it byte for byte.
class MeshPassProgramTest : public MeshProgramTest {
protected:
    // A 64×64 camera picture whose every pixel differs: (4x, 4y, 128 + x, 255).
    static std::vector<uint8_t> camera_texels() {
        std::vector<uint8_t> texels;
        for (int y = 0; y < k_size; ++y) {
            // Pixel (3, 5) holds (12, 20, 131, 255); at x = y = 63 the channels reach 252, 252 and
            // 191, so none wraps past 255.
            for (int x = 0; x < k_size; ++x) texels.insert(texels.end(), {uint8_t(4 * x), uint8_t(4 * y), uint8_t(128 + x), 255});
        }
        return texels;
    }
    static gfx::TextureHandle camera_picture() {
        // Each call uploads a new texture; the warp test calls camera_texels again for the bytes
        // it expects.
        const std::vector<uint8_t> texels = camera_texels();
        return gfx::create_texture_2d(k_size, k_size, false, 1, gfx::TextureFormat::RGBA8, 0x14A,
                                      gfx::copy(texels.data(), uint32_t(texels.size())));
    }
};

TEST_F(MeshPassProgramTest, OutlineDrawsTheSilhouetteColour) {
    for (const char* type : {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}) {
        MeshDraw draw;
        draw.program = "outline";
        draw.choices = {{"NYXA_MESH_TYPE", type}};
        const std::vector<uint8_t> pixels = draw_and_read({draw}, [&] {
            default_uniforms();
            bones(1);
            uniform("u_silhouette_color", {0.2f, 0.4f, 0.6f, 1});
        });
        // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153; the tolerance of 1 allows for rounding.
        // Both mesh types must give the same colour.
        expect_near(pixel_at(pixels, 32, 32), {51, 102, 153, 255}, 1, type);
    }
}

// Normals that lean away from the viewer push the outline out by a fixed width on screen, so it
// shows around a mesh drawn in front of it.
TEST_F(MeshPassProgramTest, OutlineStandsOutAroundTheMeshItSurrounds) {
    MeshDraw mesh;
    mesh.choices = {{"NYXA_MESH_LIGHTING", "NYXA_LIGHTING_NONE"}};
    MeshDraw outline;
    outline.program = "outline";
    // The normal leans only towards +x, so the outline is pushed out past the square's right edge
    // alone; the default square spans -0.5 to 0.5, which at 32 pixels per unit is columns 16 to
    // 47.
    outline.square.normal = {1, 0, 1};
    // The outline tests depth but does not write it, so where the mesh drawn first has written its
    // depth the outline does not replace it, as the centre check relies on.
    outline.state = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_DEPTH_TEST_LESS;
    const std::vector<uint8_t> pixels = draw_and_read({mesh, outline}, [&] {
        default_uniforms();
        uniform("u_silhouette_color", {0, 1, 0, 1});
    });
    // The mesh covers columns 16 to 47; the outline reaches 2 pixels past its right edge only.
    EXPECT_EQ(covered_span(pixels, 32), std::make_pair(16, 49));
    // Column 48 is the first one past the mesh's right edge.
    expect_near(pixel_at(pixels, 48, 32), {0, 255, 0, 255}, 0, "outline");
    // Unlit, with the default white base colour.
    expect_near(pixel_at(pixels, 32, 32), {255, 255, 255, 255}, 0, "mesh in front");
}

TEST_F(MeshPassProgramTest, OccluderClearsColourAndHidesFartherDrawsAfterIt) {
    MeshDraw occluder;
    occluder.program = "occlusion";
    // Covers the left half (x from -1 to 0) at z 0.5, nearer than the square drawn after it.
    occluder.square = Square{-1.0f, -1.0f, 0.0f, 1.0f, 0.5f};
    MeshDraw farther;
    farther.choices = {{"NYXA_MESH_LIGHTING", "NYXA_LIGHTING_NONE"}};
    farther.square = Square{-1.0f, -1.0f, 1.0f, 1.0f, 0.0f};
    // The occluder is submitted first, so its depth is already written when the farther square is
    // tested against it.
    const std::vector<uint8_t> pixels = draw_and_read({occluder, farther}, [&] { default_uniforms(); });
    // Column 8 lies in the left half: the occluder writes zero colour there and its depth hides
    // the farther square.
    expect_near(pixel_at(pixels, 8, 32), {0, 0, 0, 0}, 0, "behind the occluder");
    expect_near(pixel_at(pixels, 56, 32), {255, 255, 255, 255}, 0, "beside it");
}

TEST_F(MeshPassProgramTest, WarpShowsTheCameraPictureWhereTheUndeformedMeshLies) {
    const gfx::TextureHandle camera = camera_picture();
    const std::vector<uint8_t> texels = camera_texels();
    for (const char* type : {"NYXA_MESH_RIGID", "NYXA_MESH_SKIN"}) {
        SCOPED_TRACE(type);
        MeshDraw draw;
        draw.program = "warp";
        draw.choices = {{"NYXA_MESH_TYPE", type}};
        // The square fills the whole target, so each pixel shows the picture's texel at the same
        // place.
        draw.square = Square{-1.0f, -1.0f, 1.0f, 1.0f, 0.0f};
        draw.textures = {{"s_cameraBackground", camera}};
        EXPECT_EQ(draw_and_read({draw}, [&] {
                      default_uniforms();
                      bones(1);
                  }),
                  texels);
        // Only the skinned variant follows a bone, so the rigid one stops after the still check.
        if (std::string(type) == "NYXA_MESH_RIGID") continue;
        // Moved 8 pixels right by its bone, the mesh carries the picture with it.
        const std::vector<uint8_t> moved = draw_and_read({draw}, [&] {
            default_uniforms();
            // 0.25 units at 32 pixels per unit moves bone 0 by 8 pixels to the right.
            bones(1, 0, {0.25f, 0, 0});
        });
        // Pixel x of the moved draw shows texel x - 8: x = 8 shows texel 0, x = 63 shows texel 55.
        for (int x : {8, 30, 63}) EXPECT_EQ(pixel_at(moved, x, 20), pixel_at(texels, x - 8, 20)) << x;
    }
}

TEST_F(MeshPassProgramTest, CameraRelitTextureFollowsItsFormula) {
    const gfx::TextureHandle texture = solid_texture(204, 102, 51, 255);
    const gfx::TextureHandle white = solid_texture(255, 255, 255, 255);
    const gfx::TextureHandle grey = solid_texture(128, 128, 128, 255);
    struct Case {
        gfx::TextureHandle camera;
        Pixel expected;
    };
    // Luminance 1: colour × 0.25 × 1.5, to the power 1.5. Luminance 128/255: × 0.25 × 1.00196.
    for (const Case& test : {Case{white, {42, 15, 5, 255}}, Case{grey, {23, 8, 3, 255}}}) {
        MeshDraw draw;
        draw.program = "mojo_rgba";
        draw.textures = {{"s_texColor", texture}, {"s_cameraBackground", test.camera}};
        const std::vector<uint8_t> pixels = draw_and_read({draw}, [&] {
            default_uniforms();
            uniform("u_mojo_fator", {0, 2, 0.5f, 0});
        });
        expect_near(pixel_at(pixels, 32, 32), test.expected, 1);
    }
}

TEST_F(MeshPassProgramTest, FeedbackBlendsFifteenTargetsIntoThePositions) {
    gfx::VertexLayout position;
    position.begin().add(gfx::Attrib::Position, 3, gfx::AttribType::Float).end();
    const float positions[] = {1, 2, 3, -4, 0.5f, 6};
    std::vector<gfx::VertexBufferHandle> inputs = {gfx::create_vertex_buffer(gfx::copy(positions, sizeof(positions)), position)};
    // Sixteen floats fill the 4 vec4 elements of the weight uniform; the sixteenth stays 0.
    float weights[16] = {};
    double expected[6];
    std::copy(positions, positions + 6, expected);
    for (int i = 0; i < 15; ++i) {
        // Weights run 0.1, 0.2, … 1.5; each target adds weight × delta to every component of the
        // expected result, summed in double.
        weights[i] = 0.1f * float(i + 1);
        const float deltas[] = {0.01f * float(i), -0.02f * float(i), 0.5f, 0.03f, float(i) / 7.0f, -0.25f};
        for (int k = 0; k < 6; ++k) expected[k] += double(weights[i]) * double(deltas[k]);
        gfx::VertexLayout layout;
        // Each target has its own attribute, MorphTarget0 + i, so the 15 streams don't clash.
        layout.begin().add(gfx::Attrib::Enum(gfx::Attrib::MorphTarget0 + i), 3, gfx::AttribType::Float).end();
        inputs.push_back(gfx::create_vertex_buffer(gfx::copy(deltas, sizeof(deltas)), layout));
    }
    const gfx::Memory* zeros = gfx::alloc(sizeof(positions));
    // Zero-filled, with the size and layout of the positions, so anything the program fails to
    // write reads back as 0, not as leftover memory.
    std::memset(zeros->data, 0, zeros->size);
    const gfx::DynamicVertexBufferHandle output = gfx::create_dynamic_vertex_buffer(zeros, position);
    // The feedback entries carry a weight uniform of their own, outside the database.
    const gfx::UniformHandle weight_uniform = gfx::create_uniform("u_morphTargetWeights", gfx::UniformType::Vec4, 4);
    const gfx::ProgramHandle blend = program("morph_targets_feedback");
    std::vector<float> written;
    on_gl([&] {
        for (size_t i = 0; i < inputs.size(); ++i) gfx::set_vertex_buffer(uint8_t(i), inputs[i]);
        gfx::set_uniform(weight_uniform, weights, 4);
        // The blend writes its result into the output buffer, bound at compute slot 0.
        gfx::set_compute_vertex_buffer(0, output, gfx::Access::Write);
        gfx::submit(1, blend);
        gfx::frame();
        // Errors are checked before mapping, so a failed submit shows here and not as bad numbers.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(gfx::get_internal(output)));
        // The output is read straight through GL by its internal name, mapped read-only over the 6
        // floats.
        const auto* data = static_cast<const float*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, sizeof(positions), GL_MAP_READ_BIT));
        written.assign(data, data + 6);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    });
    // Tolerance 1e-5 absorbs the float rounding of the shader's sums against the double reference.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(written[k], expected[k], 1e-5) << k;
    gfx::destroy(weight_uniform);
}

}  // namespace
}  // namespace ae::test::mesh_programs

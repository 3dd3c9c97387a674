// The built-in shader database, for the mesh-side programs, read on the render-device layer, with a 64×64 colour and depth
// target on view 2 (view 1 is free for a shadow map drawn first), squares of mesh vertices and
// helpers that set uniforms and textures by their database names. The views see x and y from
// -1 to 1 (2 units on 64 pixels) and look down -z: nearer is larger z.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builtin_database_fixture.h"

namespace ae::test::mesh_programs {

constexpr int k_size = 64;
constexpr gfx::ViewId k_shadow_view = 1;
constexpr gfx::ViewId k_main_view = 2;
constexpr uint32_t k_magenta = 0xff00ffff;

using Matrix = std::array<float, 16>;
constexpr Matrix k_identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Orthographic, near +1 and far -1.
constexpr Matrix k_flip_z = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

inline Matrix translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

using Pixel = std::array<uint8_t, 4>;

// Pixel (x, y) of a 64×64 read-back, y counted from the bottom row.
inline Pixel pixel_at(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t at = (size_t(y) * k_size + size_t(x)) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

inline bool is_magenta(const Pixel& pixel) { return pixel == Pixel{255, 0, 255, 255}; }

// First and last column of row y that is not magenta; {-1, -1} for none.
inline std::pair<int, int> covered_span(const std::vector<uint8_t>& pixels, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < k_size; ++x) {
        if (is_magenta(pixel_at(pixels, x, y))) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

inline void expect_near(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& what = "") {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(int(actual[c]), int(expected[c]), tolerance) << what << " channel " << c;
    }
}

// Four corners of an axis-aligned square in the z plane, with the normal and bones of each vertex.
struct Square {
    float x0 = -0.5f, y0 = -0.5f, x1 = 0.5f, y1 = 0.5f, z = 0.0f;
    std::array<float, 3> normal = {0, 0, 1};
    std::array<uint8_t, 4> bones = {0, 0, 0, 0};
    std::array<float, 4> weights = {1, 0, 0, 0};
};

// One mesh draw: the program's variant, the square, morph-target streams and the matrices.
struct MeshDraw {
    std::string program = "mesh";
    std::map<std::string, std::string> choices;
    Square square;
    std::vector<gfx::VertexBufferHandle> morph_targets;
    // Bound for this draw alone: each submit takes the textures set before it.
    std::vector<std::pair<const char*, gfx::TextureHandle>> textures;
    Matrix model = k_identity;
    Matrix node = k_identity;
    uint64_t state = gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_WRITE_Z | gfx::STATE_DEPTH_TEST_LESS;
    gfx::ViewId view = k_main_view;
};

class MeshProgramTest : public BuiltinDatabaseTest {
protected:
    void SetUp() override {
        BuiltinDatabaseTest::SetUp();
        colour = gfx::create_texture_2d(k_size, k_size, false, 1, gfx::TextureFormat::RGBA8, gfx::TEXTURE_RT | 0x140);
        gfx::TextureHandle attachments[2] = {
            colour, gfx::create_texture_2d(k_size, k_size, false, 1, gfx::TextureFormat::D24, gfx::TEXTURE_RT)};
        gfx::set_view_frame_buffer(k_main_view, gfx::create_frame_buffer(2, attachments, true));
        gfx::set_view_rect(k_main_view, 0, 0, k_size, k_size);
        gfx::set_view_clear(k_main_view, gfx::CLEAR_COLOR | gfx::CLEAR_DEPTH, k_magenta, 1.0f);
        gfx::set_view_transform(k_main_view, k_identity.data(), k_flip_z.data());
        gfx::set_view_mode(k_main_view, gfx::ViewMode::Sequential);
    }
    // A material as a test starts from: white, matte, no metal, every texture off; the camera
    // on +z; the shadow uniform of a 64-texel map with one tap; no lights. Render thread.
    void default_uniforms() {
        uniform("u_base_color", {1, 1, 1, 1});
        uniform("u_tex_flip", {0, 0, 1, 1});
        uniform("u_tex_used", std::vector<float>(12, 0.0f));
        uniform("u_metallicRoughness", {1, 0, 0, 0});
        uniform("u_clearCoat", {0, 0, 0, 0});
        uniform("u_sheenColor", {0, 0, 0, 0});
        uniform("u_subsurfaceColor", {0, 0, 0, 0});
        uniform("u_map_intensity", {0, 0, 0, 0});
        uniform("u_global_material", {0, 0, 0, 0});
        uniform("u_cameraPosition", {0, 0, 5, 1});
        uniform("u_rimlight_color", {0, 0, 0, 0});
        uniform("u_shadow_uniform", {-0.005f, float(k_size), 0, 1});
        uniform("u_shadow_cast", std::vector<float>(k_flip_z.begin(), k_flip_z.end()));
        uniform("u_bones_per_vertex", {1, 0, 0, 0});
        uniform("u_morphTargetCount", {0, 0, 0, 0});
        uniform("u_morphTargetInfluences", std::vector<float>(16, 0.0f));
        lights({}, 0);
    }
    // Directional lights towards +z (onto the squares' faces) of these intensities; `claimed` is
    // the count uploaded. Render thread.
    void lights(const std::vector<float>& intensities, int claimed, const std::array<float, 3>& towards = {0, 0, 1}) {
        std::vector<float> values;
        for (float intensity : intensities) values.insert(values.end(), {towards[0], towards[1], towards[2], 0, 1, 1, 1, intensity});
        uniform("u_lightCount", {0, float(claimed), 0, 0});
        uniform("u_lightCountExtra", {0, 0, 0, 0});
        if (!values.empty()) uniform("u_lightDir", values);
    }
    // Every bone the identity; bone `moved` translated. Render thread.
    void bones(int count, int moved = -1, std::array<float, 3> by = {0, 0, 0}) {
        std::vector<float> rows[3];
        for (int bone = 0; bone < count; ++bone) {
            for (int row = 0; row < 3; ++row) {
                std::vector<float> values(4, 0.0f);
                values[size_t(row)] = 1.0f;
                if (bone == moved) values[3] = by[size_t(row)];
                rows[row].insert(rows[row].end(), values.begin(), values.end());
            }
        }
        uniform("u_skinMatRow1", rows[0]);
        uniform("u_skinMatRow2", rows[1]);
        uniform("u_skinMatRow3", rows[2]);
    }

    // Position, normal, tangent, texture coordinate, bone indices and weights.
    static gfx::VertexLayout mesh_layout() {
        gfx::VertexLayout layout;
        layout.begin()
            .add(gfx::Attrib::Position, 3, gfx::AttribType::Float)
            .add(gfx::Attrib::Normal, 3, gfx::AttribType::Float)
            .add(gfx::Attrib::Tangent, 4, gfx::AttribType::Float)
            .add(gfx::Attrib::TexCoord0, 2, gfx::AttribType::Float)
            .add(gfx::Attrib::Indices, 4, gfx::AttribType::Uint8)
            .add(gfx::Attrib::Weight, 4, gfx::AttribType::Float)
            .end();
        return layout;
    }
    gfx::VertexBufferHandle square_buffer(const Square& square) {
        struct Vertex {
            float position[3], normal[3], tangent[4], texcoord[2];
            uint8_t bones[4];
            float weights[4];
        };
        static_assert(sizeof(Vertex) == 68, "packed as the layout says");
        std::vector<Vertex> vertices;
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = corner & 1, top = corner & 2;
            Vertex vertex = {{right ? square.x1 : square.x0, top ? square.y1 : square.y0, square.z},
                             {square.normal[0], square.normal[1], square.normal[2]},
                             {1, 0, 0, 1},
                             {right ? 1.0f : 0.0f, top ? 1.0f : 0.0f},
                             {},
                             {}};
            std::memcpy(vertex.bones, square.bones.data(), 4);
            std::memcpy(vertex.weights, square.weights.data(), 16);
            vertices.push_back(vertex);
        }
        return gfx::create_vertex_buffer(gfx::copy(vertices.data(), uint32_t(vertices.size() * sizeof(Vertex))), mesh_layout());
    }
    // Four vertices of one morph target, each moved by `delta`.
    static gfx::VertexBufferHandle morph_target(int target, const std::array<float, 3>& delta) {
        gfx::VertexLayout layout;
        layout.begin().add(gfx::Attrib::Enum(gfx::Attrib::MorphTarget0 + target), 3, gfx::AttribType::Float).end();
        std::vector<float> values;
        for (int corner = 0; corner < 4; ++corner) values.insert(values.end(), delta.begin(), delta.end());
        return gfx::create_vertex_buffer(gfx::copy(values.data(), uint32_t(values.size() * 4)), layout);
    }

    // Render thread.
    void submit(const MeshDraw& draw) {
        static const uint16_t k_indices[] = {0, 1, 2, 2, 1, 3};
        if (!gfx::is_valid(_indices)) _indices = gfx::create_index_buffer(gfx::copy(k_indices, sizeof(k_indices)));
        gfx::set_vertex_buffer(0, square_buffer(draw.square));
        for (size_t i = 0; i < draw.morph_targets.size(); ++i) gfx::set_vertex_buffer(uint8_t(1 + i), draw.morph_targets[i]);
        gfx::set_index_buffer(_indices);
        float matrices[32];
        std::copy(draw.model.begin(), draw.model.end(), matrices);
        std::copy(draw.node.begin(), draw.node.end(), matrices + 16);
        gfx::set_transform(matrices, 2);
        gfx::set_state(draw.state);
        for (const auto& texture : draw.textures) bind(texture.first, texture.second);
        gfx::submit(draw.view, program(draw.program, draw.choices));
    }
    // Draws and reads the main target back.
    std::vector<uint8_t> draw_and_read(const std::vector<MeshDraw>& draws, const std::function<void()>& setup) {
        on_gl([&] {
            setup();
            for (const MeshDraw& draw : draws) submit(draw);
            gfx::frame();
        });
        return read_colour(k_size, k_size);
    }

    // A 1×1 texture of one colour.
    static gfx::TextureHandle solid_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint8_t texel[4] = {r, g, b, a};
        return gfx::create_texture_2d(1, 1, false, 1, gfx::TextureFormat::RGBA8, 0x14A, gfx::copy(texel, 4));
    }
    static gfx::TextureHandle solid_cube(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint8_t texel[24] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        return gfx::create_texture_cube(1, false, 1, gfx::TextureFormat::RGBA8, 0x14A, gfx::copy(texel, 24));
    }
    // A depth map as the light's shadow target: compared less-or-equal, clamped, drawn by the
    // shadow view and cleared to 1 there.
    gfx::TextureHandle shadow_map() {
        gfx::TextureHandle map = gfx::create_texture_2d(k_size, k_size, false, 1, gfx::TextureFormat::D32, 0x2150a);
        gfx::set_view_frame_buffer(k_shadow_view, gfx::create_frame_buffer(1, &map, false));
        gfx::set_view_rect(k_shadow_view, 0, 0, k_size, k_size);
        gfx::set_view_clear(k_shadow_view, gfx::CLEAR_DEPTH, 0, 1.0f);
        gfx::set_view_transform(k_shadow_view, k_identity.data(), k_flip_z.data());
        gfx::set_view_mode(k_shadow_view, gfx::ViewMode::Sequential);
        return map;
    }

    // The morph feedback entries upload their weights through a handle of their own. Render
    // thread, after the frame that made the program.
    std::vector<std::string> interface_faults(gfx::ProgramHandle handle) {
        return BuiltinDatabaseTest::interface_faults(handle, {{"u_morphTargetWeights", {gfx::UniformType::Vec4, 4}}});
    }

private:
    gfx::IndexBufferHandle _indices;
};

}  // namespace ae::test::mesh_programs

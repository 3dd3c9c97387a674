// The render system's mesh buffer operations: attribute pointers by vertex format, uploads sent
// once or every call by their usage, indexed and plain draws read back, and a textured phong
// material drawn through the mesh steps.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/direct-gl/shader.h"
#include "engine/rendering/direct-gl/texture.h"
#include "engine/resource/mesh.h"
#include "support/direct_gl_fixture.h"

namespace ae::test {
namespace {

// A 2D quad over the whole target in format 3: position, normal, texcoord.
struct QuadVertex {
    // Three floats, three floats and two floats make 32 bytes a vertex, with the normal at byte 12
    // and the texcoord at byte 24. The stride and offsets in the tests below assume this layout.
    float position[3];
    float normal[3];
    float texcoord[2];
};
// Corners run lower-left, lower-right, upper-right, upper-left, each with normal (0, 0, 1).
constexpr QuadVertex k_quad[4] = {
    {{-1, -1, 0}, {0, 0, 1}, {0, 0}}, {{1, -1, 0}, {0, 0, 1}, {1, 0}},
    {{1, 1, 0}, {0, 0, 1}, {1, 1}},   {{-1, 1, 0}, {0, 0, 1}, {0, 1}},
};

// uv adds normal.xy, which is zero for every vertex here, so uv equals texcoord. Reading the
// normal keeps it an active attribute, since a linker may drop attributes a shader never uses.
constexpr const char* k_vertex =
    "attribute vec3 position; attribute vec3 normal; attribute vec2 texcoord; varying vec2 uv;\n"
    "void main() { uv = texcoord + normal.xy; gl_Position = vec4(position, 1.0); }\n";
// The specular and shininess term is multiplied by zero, so the colour is the texel times diffuse
// with alpha 1, while those uniforms stay in use.
constexpr const char* k_phong_fragment =
    "precision mediump float; varying vec2 uv; uniform sampler2D map; uniform vec3 diffuse, specular;\n"
    "uniform float shininess;\n"
    "void main() { gl_FragColor = vec4(texture2D(map, uv).rgb * diffuse + specular * shininess * 0.0, 1.0); }\n";
constexpr const char* k_white_fragment = "void main() { gl_FragColor = vec4(1.0); }\n";

class MeshBuffersTest : public DirectGlTest {
protected:
    RenderSystem* system() { return RenderSystem::get_instance(); }
    // When a buffer was bound as the pointer was set, GL reports the pointer as a byte offset into
    // that buffer, so the checks compare against offsets.
    static uintptr_t pointer_of(int attribute) {
        void* pointer = nullptr;
        glGetVertexAttribPointerv(GLuint(attribute), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        return reinterpret_cast<uintptr_t>(pointer);
    }
    static GLint attribute_value(int attribute, GLenum what) {
        GLint value = 0;
        glGetVertexAttribiv(GLuint(attribute), what, &value);
        return value;
    }
    // Maps the first size bytes for reading and copies them out. size must not exceed the buffer's
    // size, and the array buffer binding is left at 0.
    static std::vector<uint8_t> buffer_bytes(GLuint buffer, size_t size) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + size);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return bytes;
    }
    // Every shader shares k_vertex and the position, normal and texcoord format; only the fragment
    // source varies.
    std::shared_ptr<Shader> shader(const char* fragment) {
        return ResourceManager::get_instance()->create_shader(dir.path() + "/mesh", VERTEX_P_N_T, k_vertex, fragment);
    }
    // The steps run in order. Upload comes before bind, and bind before enable, since the
    // attribute pointers set when enabling take the array buffer bound at that moment. After
    // drawing, the attributes are disabled and the buffers unbound so that the next draw starts
    // with nothing bound.
    void draw(Mesh& mesh, uint32_t first, uint32_t count) {
        system()->upload_mesh(mesh);
        system()->bind_mesh_buffers(mesh);
        system()->enable_mesh_attributes(mesh);
        system()->draw_mesh(mesh, first, count);
        system()->disable_mesh_attributes(mesh);
        system()->unbind_buffers();
    }
};

TEST_F(MeshBuffersTest, AttributesPointAtTheirOffsetsInTheVertex) {
    on_gl([&] {
        Mesh quad("quad", const_cast<QuadVertex*>(k_quad), 4, 32, nullptr, 0, VERTEX_P_N_T, GL_TRIANGLES,
                  GL_STATIC_DRAW, GL_STATIC_DRAW, 0);
        system()->upload_mesh(quad);
        system()->bind_mesh_buffers(quad);
        system()->enable_mesh_attributes(quad);
        EXPECT_EQ(pointer_of(ATTRIBUTE_POSITION), 0u);
        EXPECT_EQ(pointer_of(ATTRIBUTE_NORMAL), 12u);
        EXPECT_EQ(pointer_of(ATTRIBUTE_TEXCOORD), 24u);
        // This format has one texcoord, so the second texcoord attribute points at the same byte
        // 24 and is enabled along with it.
        EXPECT_EQ(pointer_of(ATTRIBUTE_TEXCOORD1), 24u);
        EXPECT_EQ(attribute_value(ATTRIBUTE_TEXCOORD1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
        system()->disable_mesh_attributes(quad);
        EXPECT_EQ(attribute_value(ATTRIBUTE_TEXCOORD1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);

        // A skinned vertex is 52 bytes: the 32 above, 16 for four weights and 4 for the indices.
        // The data are zeros, since only the layout is read.
        std::vector<uint8_t> skinned(52 * 3);
        Mesh skin("skin", skinned.data(), 3, 52, nullptr, 0, VERTEX_P_N_T_BW_BI, GL_TRIANGLES, GL_STATIC_DRAW,
                  GL_STATIC_DRAW, 0);
        system()->upload_mesh(skin);
        system()->bind_mesh_buffers(skin);
        system()->enable_mesh_attributes(skin);
        EXPECT_EQ(pointer_of(ATTRIBUTE_SKIN_INDEX), pointer_of(ATTRIBUTE_SKIN_WEIGHT) + 16);
        // The indices are four unsigned bytes, not normalised, so a shader sees values 0 to 255
        // rather than 0 to 1.
        EXPECT_EQ(attribute_value(ATTRIBUTE_SKIN_INDEX, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_UNSIGNED_BYTE);
        EXPECT_EQ(attribute_value(ATTRIBUTE_SKIN_INDEX, GL_VERTEX_ATTRIB_ARRAY_SIZE), 4);
        EXPECT_EQ(attribute_value(ATTRIBUTE_SKIN_INDEX, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), 0);
        system()->disable_mesh_attributes(skin);
        system()->unbind_buffers();
    });
}

TEST_F(MeshBuffersTest, StaticDataIsSentOnceAndDynamicDataEveryCall) {
    // Three MiB plus 100 bytes, read as 786457 vertices of 4 bytes each.
    constexpr size_t k_bytes = 3 * 1048576 + 100;
    std::vector<uint8_t> data(k_bytes);
    // i * 31 alone repeats every 256 bytes, and 1048576 is a multiple of 256, so each MiB would
    // match the next. Adding i / 1048576 shifts each MiB by one more, so a chunk written to the
    // wrong place shows.
    for (size_t i = 0; i < k_bytes; ++i) data[i] = uint8_t(i * 31 + i / 1048576);
    on_gl([&] {
        for (GLenum usage : {GL_STATIC_DRAW, GL_DYNAMIC_DRAW}) {
            SCOPED_TRACE(usage);
            // A fresh copy for each usage keeps the bytes flipped in the static round out of the
            // dynamic round.
            std::vector<uint8_t> vertices = data;
            Mesh mesh("big", vertices.data(), int(k_bytes / 4), 4, nullptr, 0, VERTEX_P, GL_TRIANGLES, int(usage),
                      int(usage), 0);
            system()->upload_mesh(mesh);
            EXPECT_TRUE(buffer_bytes(mesh.get_buffer_desc().vertex_buffer, k_bytes) == data);
            EXPECT_EQ(mesh.get_buffer_desc().vertex_data_uploaded, usage == GL_STATIC_DRAW);
            vertices[k_bytes - 1] ^= 0xFF;
            // Flips the last byte and the first byte of the second MiB.
            vertices[1048576] ^= 0xFF;
            system()->upload_mesh(mesh);
            // Static data keep the first upload, so only the dynamic buffer now matches the
            // changed bytes.
            EXPECT_EQ(buffer_bytes(mesh.get_buffer_desc().vertex_buffer, k_bytes) == vertices, usage == GL_DYNAMIC_DRAW);
        }
    });
}

TEST_F(MeshBuffersTest, SixteenBitIndicesDrawTheTrianglesTheyName) {
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    on_gl([&] {
        make_framebuffer(16);
        std::shared_ptr<Shader> white = shader(k_white_fragment);
        Mesh quad("quad", const_cast<QuadVertex*>(k_quad), 4, 32, const_cast<uint16_t*>(indices), 6, VERTEX_P_N_T,
                  GL_TRIANGLES, GL_STATIC_DRAW, GL_STATIC_DRAW, 0);
        white->use();
        // From index 3: the upper-left triangle only, read from byte 6 of the indices.
        draw(quad, 3, 3);
        // Triangle 0, 2, 3 covers the upper-left half. Pixel (2, 13) is white, and (13, 2), below
        // the diagonal, keeps its cleared all-zero value.
        EXPECT_EQ(pixel(2, 13), solid(1, 255, 255, 255, 255));
        EXPECT_EQ(pixel(13, 2), solid(1, 0, 0, 0, 0));
        // 4 + 3 = 7 runs past the 6 indices, and the log must name the limit.
        draw(quad, 4, 3);
        EXPECT_TRUE(log.contains("outside its 6"));
        // The target is not cleared between draws, so triangle 0, 1, 2 joins the earlier one and
        // all 256 pixels end white.
        draw(quad, 0, 3);
        EXPECT_EQ(read_pixels(0, 0, 16, 16), solid(256, 255, 255, 255, 255));
    });
}

TEST_F(MeshBuffersTest, AMeshWithoutIndicesDrawsAllItsVertices) {
    // Reordered to lower-left, lower-right, upper-left, upper-right, the order a triangle strip
    // needs to cover the quad.
    const QuadVertex strip[4] = {k_quad[0], k_quad[1], k_quad[3], k_quad[2]};
    on_gl([&] {
        make_framebuffer(16);
        std::shared_ptr<Shader> white = shader(k_white_fragment);
        Mesh quad("strip", const_cast<QuadVertex*>(strip), 4, 32, nullptr, 0, VERTEX_P_N_T, GL_TRIANGLE_STRIP,
                  GL_STATIC_DRAW, GL_STATIC_DRAW, 0);
        white->use();
        // First 2 and count 1 are given, yet the whole target turns white, because without indices
        // all four vertices are drawn.
        draw(quad, 2, 1);
        EXPECT_EQ(read_pixels(0, 0, 16, 16), solid(256, 255, 255, 255, 255));
    });
}

TEST_F(MeshBuffersTest, ATexturedPhongMaterialDrawnThroughTheMeshSteps) {
    // A 2 x 2 image with every texel 200, 100, 50.
    write_png("wood.png", 2, 2, 200, 100, 50);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    on_gl([&] {
        make_framebuffer(16);
        ResourceManager* resources = ResourceManager::get_instance();
        std::shared_ptr<Material> material = resources->get_resource<Material>("wood");
        material->set_type(MATERIAL_MESH_PHONG);
        // The sampler name "map" matches the fragment shader's uniform.
        material->add_texture(resources->get_resource<Texture>("wood.png", TEXTURE_IMAGE), "map");
        material->set_shader(shader(k_phong_fragment));
        // Diffuse is written in place through the material's parameter array.
        float* diffuse = material->get_params() + PARAM_DIFFUSE;
        diffuse[0] = 0.5f;
        diffuse[1] = 1.0f;
        diffuse[2] = 0.0f;
        Mesh quad("quad", const_cast<QuadVertex*>(k_quad), 4, 32, const_cast<uint16_t*>(indices), 6, VERTEX_P_N_T,
                  GL_TRIANGLES, GL_STATIC_DRAW, GL_STATIC_DRAW, 0);
        // Bound before drawing so that the shader, texture and parameters are in effect for the
        // draw.
        system()->bind_material(*material, nullptr);
        draw(quad, 0, 6);
        // Worked: 200 * 0.5 = 100, 100 * 1 = 100, 50 * 0 = 0, and alpha 1 becomes 255.
        EXPECT_EQ(pixel(8, 8), solid(1, 100, 100, 0, 255));
    });
}

TEST(GlTypeSizes, ByComponentType) {
    const std::pair<uint32_t, int> cases[] = {{GL_BYTE, 1},  {GL_UNSIGNED_BYTE, 1}, {GL_SHORT, 2},
                                              {GL_UNSIGNED_SHORT, 2}, {GL_INT, 4}, {GL_UNSIGNED_INT, 4},
                                              {GL_FLOAT, 4}, {GL_HALF_FLOAT, 4}};
    // Each GL component type is checked against its expected byte size, and the type is printed on
    // failure.
    for (const auto& [type, size] : cases) EXPECT_EQ(RenderSystem::get_gl_type_size(type), size) << type;
}

}  // namespace
}  // namespace ae::test

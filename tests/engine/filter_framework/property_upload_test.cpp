/*
 * Checks that filter properties reach the GL program: every value type lands in its uniform after
 * update_all_properties, image paths and registry handles become textures on units after the
 * filter's inputs, and bad paths, handles and geometry fail without changing state. Each test
 * builds a Filter from shader text on the render thread and reads results back with glGetUniform
 * and texture reads. The first test writes a small PNG with stb_image_write into a temporary
 * directory to serve as the image property.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

// The test writes its own fixture image; the writer's header is not warning-clean.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/filter_framework/handle_registry.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "filter_fixture.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::Filter;
using ae::PropertyHelper;
using ae::test::CaptureTarget;

// Every uniform kind a property can feed; each takes part in the colour so none is optimised away.
const char* const kAllUniforms =
    "precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "uniform int u_int; uniform float u_float; uniform vec2 u_vec2; uniform vec3 u_vec3; uniform vec4 u_vec4; "
    "uniform mat3 u_mat3; uniform mat4 u_mat4; uniform float u_callback; uniform sampler2D u_png; uniform sampler2D u_tex; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord) + texture2D(u_png, v_tex_coord) + "
    "texture2D(u_tex, v_tex_coord) + vec4(float(u_int) + u_float + u_vec2.x + u_vec3.y + u_vec4.z + u_mat3[1][1] + "
    "u_mat4[2][3] + u_callback); }";

class PropertyUploadTest : public ae::test::FilterGLTest {
protected:
    void SetUp() override {
        FilterGLTest::SetUp();
        // Warnings are switched on so LogCapture sees the property helper's messages.
        g_log_level_switch[LEVEL_WARN] = 1;
    }
};

// Reads count floats of a uniform back from the program through GL.
std::vector<float> uniform_floats(unsigned program, const char* name, int count) {
    std::vector<float> values(count);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    return values;
}

int uniform_int(unsigned program, const char* name) {
    // Starts at -1, so a read that writes nothing shows as -1.
    int value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

TEST_F(PropertyUploadTest, EveryValueTypeReachesItsUniformAndTexturesTakeUnitsAfterTheInputs) {
    ae::test::TempDir dir;
    const std::vector<uint8_t> png_pixels = ae::test::position_image(4, 2);
    const std::string png_path = dir.path() + "/tiny.png";
    // A 4x2 RGBA image with a row stride of 4 * 4 = 16 bytes.
    ASSERT_NE(stbi_write_png(png_path.c_str(), 4, 2, 4, png_pixels.data(), 4 * 4), 0);
    on_gl([&] {
        // Two inputs take texture units 0 and 1, so property textures start at unit 2.
        Filter* filter = Filter::create_with_fragment_shader_string(kAllUniforms, 2);
        ASSERT_NE(filter, nullptr);
        ae::Matrix3 m3;
        // Index 4 of the column-major 3x3 is column 1, row 1, the element the shader reads as
        // u_mat3[1][1].
        m3.m[4] = 5;
        ae::Matrix4 m4;
        m4.m[11] = 6;  // column 2, row 3
        int callback_calls = 0;
        std::string unused;
        ASSERT_TRUE(filter->register_property("u_int", 3, "", nullptr));
        ASSERT_TRUE(filter->register_property("u_float", 0.25f, "", nullptr));
        ASSERT_TRUE(filter->register_property("u_vec2", ae::Vector2(1, 2), "", nullptr));
        ASSERT_TRUE(filter->register_property("u_vec3", ae::Vector3(1, 2, 3), "", nullptr));
        ASSERT_TRUE(filter->register_property("u_vec4", ae::Vector4(1, 2, 3, 4), "", nullptr));
        ASSERT_TRUE(filter->register_property("u_mat3", m3, "", nullptr));
        ASSERT_TRUE(filter->register_property("u_mat4", m4, "", nullptr));
        ASSERT_TRUE(filter->register_property("u_callback", 9.0f, "", [&](float&) { ++callback_calls; }));
        ASSERT_TRUE(filter->register_property("u_png", png_path, "", nullptr));
        ASSERT_TRUE(filter->register_property_texture("u_tex", unused, "", nullptr));
        PropertyHelper* helper = filter->get_property_helper();
        // Set before the upload: the uniform must show 0.75, not the registered 0.25.
        ASSERT_TRUE(helper->set_property("u_float", 0.75f));
        // set_property runs the callback once, at this set.
        ASSERT_TRUE(helper->set_property("u_callback", 7.0f));
        EXPECT_EQ(callback_calls, 1);
        std::vector<uint8_t> texel = {10, 20, 30, 40};
        ae::ImageRecord image{texel.data(), 1, 1, 2};
        // The issued text names the image record; revoking it straight after still leaves unit 3
        // showing the texel below, so the handle need only resolve during this call.
        ASSERT_TRUE(filter->set_property_texture_handle("u_tex", ae::HandleRegistry::issue(&image)));
        ae::HandleRegistry::revoke(&image);

        // The argument matches the filter's two inputs.
        helper->update_all_properties(2);
        const unsigned program = filter->get_program()->get_program_id();
        EXPECT_EQ(uniform_int(program, "u_int"), 3);
        EXPECT_EQ(uniform_floats(program, "u_float", 1)[0], 0.75f);
        EXPECT_EQ(uniform_floats(program, "u_vec2", 2), (std::vector<float>{1, 2}));
        EXPECT_EQ(uniform_floats(program, "u_vec3", 3), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(uniform_floats(program, "u_vec4", 4), (std::vector<float>{1, 2, 3, 4}));
        EXPECT_EQ(uniform_floats(program, "u_mat3", 9)[4], 5);
        EXPECT_EQ(uniform_floats(program, "u_mat4", 16)[11], 6);
        EXPECT_EQ(uniform_floats(program, "u_callback", 1)[0], 0);  // a callback takes the value over
        EXPECT_EQ(uniform_int(program, "u_png"), 2);  // decoded images first, from the input count on
        EXPECT_EQ(uniform_int(program, "u_tex"), 3);

        GLint bound = 0;
        // Each unit is made active in turn to read which texture is bound there, then unit 0 is
        // made active again before release.
        glActiveTexture(GL_TEXTURE2);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(ae::test::read_texture(static_cast<unsigned>(bound), 4, 2), png_pixels);
        glActiveTexture(GL_TEXTURE3);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(ae::test::read_texture(static_cast<unsigned>(bound), 1, 1), texel);
        glActiveTexture(GL_TEXTURE0);
        filter->release();
    });
}

TEST_F(PropertyUploadTest, BadImagePathsAndHandlesFailCleanly) {
    const char* shader =
        "precision mediump float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; uniform sampler2D u_png; "
        "uniform sampler2D u_tex; void main() { gl_FragColor = texture2D(u_png, v_tex_coord) + texture2D(u_tex, v_tex_coord); }";
    on_gl([&] {
        ae::test::LogCapture log;
        Filter* filter = Filter::create_with_fragment_shader_string(shader, 1);
        ASSERT_NE(filter, nullptr);
        std::string unused;
        // The image path does not exist, so no texture is made and the sampler keeps its default
        // unit 0.
        ASSERT_TRUE(filter->register_property("u_png", std::string("/no/such/file.png"), "", nullptr));
        ASSERT_TRUE(filter->register_property_texture("u_tex", unused, "", nullptr));
        filter->get_property_helper()->update_all_properties(1);
        EXPECT_EQ(uniform_int(filter->get_program()->get_program_id(), "u_png"), 0);  // nothing bound

        float data[2] = {1, 2};
        ae::FloatArrayHandle floats{data, 2};
        const std::string float_handle = ae::HandleRegistry::issue(&floats);
        // An empty text, non-numbers, a number naming no record, and a live handle to a float
        // record all fail both texture setters.
        const char* const texts[] = {"", "garbage", "12", float_handle.c_str()};
        for (const char* text : texts) {
            // The log is cleared each time so each case must produce the message itself.
            log.clear();
            EXPECT_FALSE(filter->set_property_texture("u_tex", text)) << text;
            EXPECT_FALSE(filter->set_property_texture_handle("u_tex", text)) << text;
            EXPECT_TRUE(log.contains("PropertyHelper::set_property_texture the vtar hander is null")) << text;
        }
        ae::ImageRecord empty{nullptr, 4, 4, 2};
        // A record without pixel data is refused even though its handle is live.
        EXPECT_FALSE(filter->set_property_texture_handle("u_tex", ae::HandleRegistry::issue(&empty)));
        ae::HandleRegistry::revoke(&empty);
        // u_png holds an image path, not a texture, so the texture setter refuses it.
        EXPECT_FALSE(filter->set_property_texture("u_png", float_handle));  // not a texture property

        // Registering with a float-array handle text stores a pointer to the record's data, read
        // back below as the same address.
        ASSERT_TRUE(filter->register_property_matrix("weights", const_cast<std::string&>(float_handle), "", nullptr));
        float* pointer = nullptr;
        EXPECT_TRUE(filter->get_property_helper()->get_property("weights", pointer));
        EXPECT_EQ(pointer, data);
        // Once revoked, the same text fails both to set and to register, and the failed
        // registration leaves no property behind.
        ae::HandleRegistry::revoke(&floats);
        std::string stale = float_handle;
        EXPECT_FALSE(filter->set_property_matrix("weights", stale));
        EXPECT_FALSE(filter->register_property_matrix("other", stale, "", nullptr));
        EXPECT_FALSE(filter->get_property_helper()->has_property("other"));
        filter->release();
    });
}

TEST_F(PropertyUploadTest, CustomGeometryCountsChangeOnlyOnSuccess) {
    const char* vertex =
        "attribute vec2 a_point; attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; "
        "varying vec2 v_tex_coord; void main() { gl_Position = vec4(a_point, 0.0, 1.0); v_tex_coord = a_point; }";
    const char* fragment =
        "precision mediump float; varying highp vec2 v_tex_coord; void main() { gl_FragColor = vec4(v_tex_coord, 0.0, 1.0); }";
    on_gl([&] {
        // The vertex shader reads its own attribute a_point, the target of the attribute uploads
        // below.
        Filter* filter = Filter::create_with_shader_string(vertex, fragment);
        ASSERT_NE(filter, nullptr);
        PropertyHelper* helper = filter->get_property_helper();
        std::vector<float> points(16, 0.5f);
        std::vector<unsigned short> indices(12, 0);
        ASSERT_TRUE(helper->set_property_attribute("a_point", ae::AttributeHandle{points.data(), 4}));
        // A second upload with another count replaces the first: 8 vertices.
        ASSERT_TRUE(helper->set_property_attribute("a_point", ae::AttributeHandle{points.data(), 8}));
        EXPECT_EQ(helper->get_vertex_count(), 8);
        ASSERT_TRUE(helper->set_property_indices(ae::IndicesHandle{indices.data(), 6}));
        // Twelve unsigned shorts make the 24-byte element buffer checked below.
        ASSERT_TRUE(helper->set_property_indices(ae::IndicesHandle{indices.data(), 12}));
        EXPECT_EQ(helper->get_index_count(), 12);
        GLint size = 0;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, helper->get_index_buffer());
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        EXPECT_EQ(size, 24);

        // Failures leave what later draws read from the GL buffers as it was.
        ae::test::LogCapture log;
        // An unknown attribute, null data or a zero count each fail and leave the vertex count at
        // 8.
        EXPECT_FALSE(helper->set_property_attribute("no_such_attribute", ae::AttributeHandle{points.data(), 2}));
        EXPECT_TRUE(log.contains("update attribute, the attribute_location is invalid"));
        EXPECT_FALSE(helper->set_property_attribute("a_point", ae::AttributeHandle{nullptr, 100}));
        EXPECT_FALSE(helper->set_property_attribute("a_point", ae::AttributeHandle{points.data(), 0}));
        EXPECT_EQ(helper->get_vertex_count(), 8);
        // The same for indices: the count stays 12 and drawing stays indexed.
        EXPECT_FALSE(helper->set_property_indices(ae::IndicesHandle{nullptr, 600}));
        EXPECT_FALSE(helper->set_property_indices(ae::IndicesHandle{indices.data(), 0}));
        EXPECT_EQ(helper->get_index_count(), 12);
        EXPECT_TRUE(helper->is_indexed());
        filter->release();
    });
}

}  // namespace

/*
 * Tests Filter's name and shader registries, the vertex shader it generates for its input count,
 * its base properties and what setting them changes, and building filters from shader files.
 * OpenFilter lifts protected members to public so the checks can read internal state, and every
 * step that touches GL runs inside on_gl on the fixture's render context.
 */
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/property_helper.h"

#include <gtest/gtest.h>

#include "engine/gl_objects/gl_program.h"
#include "filter_fixture.h"
#include "support/gl_test_support.h"
#include "support/test_support.h"

namespace {

using ae::Filter;

const char* const kPassThrough =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; "
    "void main() { gl_FragColor = texture2D(color_map, v_tex_coord); }";

// Exposes what the tests inspect.
class OpenFilter : public Filter {
public:
    using Filter::_get_vertex_shader_string;
    using Filter::_input_count;
    using Filter::_is_blend_enable;
    using Filter::_is_fb_fetch;
    using Filter::_mvp_matrix;
    using Filter::_texture_scale;
};

class FilterTest : public ae::test::FilterGLTest {};

TEST_F(FilterTest, RegistriesCreateByNameAndReplaceFactories) {
    on_gl([] {
        // Before any registration the name resolves to no filter.
        EXPECT_EQ(Filter::create("Tex2DFilter"), nullptr);
        int made = 0;
        Filter::_register_filter_class("Tex2DFilter", [&made] { ++made; return new Filter(); });
        // A second registration under the same name replaces the first factory: made ends at 10,
        // not 11, so only the later factory ran, once.
        Filter::_register_filter_class("Tex2DFilter", [&made] { made += 10; return new Filter(); });
        Filter::_register_filter_class("", [] { return new Filter(); });
        Filter::_register_filter_class("Empty", Filter::Factory());
        // An empty name or an empty Factory is accepted at registration, but create returns null
        // for either.
        EXPECT_EQ(Filter::create(""), nullptr);
        EXPECT_EQ(Filter::create("Empty"), nullptr);

        Filter* filter = Filter::create("Tex2DFilter");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(made, 10);
        // create stamps the registered name as the filter type.
        EXPECT_EQ(filter->get_filter_type(), "Tex2DFilter");
        filter->release();

        Filter::_register_filter_class_by_shader("Custom", [](const std::string& vertex, const std::string& fragment) {
            return Filter::create_with_shader_string(vertex, fragment);
        });
        EXPECT_EQ(Filter::create("Custom"), nullptr);  // the two registries are separate
        OpenFilter probe;
        // The shader registry is reached through the three-argument create, which hands both
        // sources to the registered function.
        Filter* custom = Filter::create("Custom", probe._get_vertex_shader_string(), kPassThrough);
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->get_filter_type(), "Custom");
        EXPECT_NE(custom->get_program(), nullptr);
        custom->release();
    });
}

TEST_F(FilterTest, VertexShaderFollowsTheInputCount) {
    on_gl([] {
        OpenFilter filter;
        const std::string single =
            "attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; varying vec2 v_tex_coord; "
            "void main() { gl_Position = mvp_matrix * position; v_tex_coord = tex_coord.xy; }";
        // Zero and one input produce the same single-line shader.
        for (int count : {0, 1}) {
            filter._input_count = count;
            EXPECT_EQ(filter._get_vertex_shader_string(), single);
        }
        ASSERT_TRUE(filter.init_with_fragment_shader_string(
            "precision lowp float; varying highp vec2 v_tex_coord; varying highp vec2 v_tex_coord1; "
            "varying highp vec2 v_tex_coord2; uniform sampler2D color_map; uniform sampler2D color_map1; "
            "uniform sampler2D color_map2; void main() { gl_FragColor = texture2D(color_map, v_tex_coord) + "
            "texture2D(color_map1, v_tex_coord1) + texture2D(color_map2, v_tex_coord2); }",
            3));
        // Initialising with three inputs records that count, which the generated shader then
        // follows.
        EXPECT_EQ(filter._input_count, 3);
        const std::string pad4 = "    ";
        const std::string pad33(33, ' ');
        std::string expected = pad4 + "attribute vec4 position;\n" + pad4 + "attribute vec4 tex_coord;\n" + pad4 +
                               "uniform lowp mat4 mvp_matrix;\n" + pad4 + "varying vec2 v_tex_coord;\n" + pad4;
        // For three inputs the loop adds the pairs for tex_coord1 and tex_coord2 with their
        // padding, and the body below copies each extra coordinate into its varying.
        for (int i = 1; i <= 2; ++i) {
            expected += pad33 + "attribute vec4 tex_coord" + std::to_string(i) + ";\n" + pad33 + "varying vec2 v_tex_coord" +
                        std::to_string(i) + ";\n" + pad33;
        }
        expected += pad4 + "void main()\n" + pad4 + "{\n" + pad4 + "gl_Position = mvp_matrix * position;\n" + pad4 +
                    "v_tex_coord = tex_coord.xy;\n" + pad4;
        expected += "v_tex_coord1 = tex_coord1.xy;\nv_tex_coord2 = tex_coord2.xy;\n}\n";
        EXPECT_EQ(filter._get_vertex_shader_string(), expected);
    });
}

TEST_F(FilterTest, BasePropertiesAndTheirEffects) {
    on_gl([] {
        OpenFilter filter;
        ASSERT_TRUE(filter.init_with_fragment_shader_string(kPassThrough, 1));
        ae::PropertyHelper* helper = filter.get_property_helper();
        std::string comment;
        EXPECT_TRUE(helper->get_property_comment("is_enable", comment));
        EXPECT_EQ(comment, "[int] enable this filter or not");
        // mvp_matrix is already registered by the base filter, so registering that name again
        // fails.
        EXPECT_FALSE(filter.register_property("mvp_matrix", static_cast<float*>(nullptr), "", nullptr));
        // A second initialisation keeps the first records.
        EXPECT_TRUE(filter.init_with_fragment_shader_string(kPassThrough, 1));

        // The effect builds on the current scale: after two sets of 0.5 the scale is 0.25, while
        // get_property returns the last value set, 0.5.
        EXPECT_TRUE(helper->set_property("tex_scale_x", 0.5f));
        EXPECT_TRUE(helper->set_property("tex_scale_x", 0.5f));
        EXPECT_FLOAT_EQ(filter._texture_scale[0], 0.25f);
        float read = 0;
        EXPECT_TRUE(helper->get_property("tex_scale_x", read));
        EXPECT_EQ(read, 0.5f);

        // output_width and output_height set the filter's own size.
        EXPECT_TRUE(helper->set_property("output_width", 640));
        EXPECT_TRUE(helper->set_property("output_height", 360));
        EXPECT_EQ(filter.get_width(), 640);
        EXPECT_EQ(filter.get_height(), 360);

        EXPECT_EQ(filter._is_blend_enable, 0);  // registering runs no effect
        EXPECT_TRUE(helper->set_property("is_blend_enable", 0x301));
        // The flag ends as 1, not as the value that was passed in.
        EXPECT_EQ(filter._is_blend_enable, 1);
        EXPECT_TRUE(helper->set_property("is_enable", 0));
        EXPECT_FALSE(filter.is_enable());

        float matrix[16] = {};
        matrix[0] = 2;
        float* pointer = matrix;
        // All 16 floats behind the pointer are copied: m[5] becomes the array's zero.
        EXPECT_TRUE(helper->set_property("mvp_matrix", pointer));
        EXPECT_EQ(filter._mvp_matrix.m[0], 2);
        EXPECT_EQ(filter._mvp_matrix.m[5], 0);
        pointer = nullptr;
        EXPECT_TRUE(helper->set_property("mvp_matrix", pointer));  // ignored, no crash
        EXPECT_EQ(filter._mvp_matrix.m[0], 2);
    });
}

TEST_F(FilterTest, ShaderFilesAndFailedInitialisation) {
    ae::test::TempDir dir;
    const std::string fragment_path = dir.write_file("pass.frag", kPassThrough);  // no final line break
    const std::string vertex_path = dir.write_file(
        "pass.vert",
        "attribute vec4 position;\nattribute vec4 tex_coord;\nuniform lowp mat4 mvp_matrix;\nvarying vec2 v_tex_coord;\n"
        "void main() { gl_Position = mvp_matrix * position; v_tex_coord = tex_coord.xy; }\n");
    // The file has no final line break, yet the result ends with one.
    EXPECT_EQ(Filter::get_shader_from_file(fragment_path), std::string(kPassThrough) + "\n");
    // A missing file or an empty path yields an empty string instead of failing.
    EXPECT_EQ(Filter::get_shader_from_file(dir.path() + "/missing.frag"), "");
    EXPECT_EQ(Filter::get_shader_from_file(""), "");
    on_gl([&] {
        Filter* from_files = Filter::create_with_shader_file_path(vertex_path, fragment_path);
        ASSERT_NE(from_files, nullptr);
        from_files->release();
        Filter* from_fragment = Filter::create_with_fragment_shader_file_path(fragment_path, 1);
        ASSERT_NE(from_fragment, nullptr);
        from_fragment->release();
        // A missing shader file, or source that fails to compile, makes creation return null.
        EXPECT_EQ(Filter::create_with_shader_file_path(vertex_path, dir.path() + "/missing.frag"), nullptr);
        EXPECT_EQ(Filter::create_with_fragment_shader_file_path(dir.path() + "/missing.frag", 1), nullptr);
        EXPECT_EQ(Filter::create_with_fragment_shader_string("this is not a shader", 1), nullptr);
    });
}

}  // namespace

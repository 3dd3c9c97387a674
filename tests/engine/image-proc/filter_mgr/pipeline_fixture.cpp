/*
 * Shared helpers for the filter tests. run_frame drives one filter for one frame into a capture
 * target, and fragment_shader wraps a GLSL body that reads c0 and optionally c1. PipelineTest
 * takes the process's filter manager for each test and releases it and the register helper before
 * the GL fixture tears down.
 */
#include "pipeline_fixture.h"

#include <GLES2/gl2.h>


#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/source_texture.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/filter_mgr/effect_filter_register_helper.h"

namespace ae::test {

void run_frame(Filter* filter, TextureObject* input, RotationMode rotation, CaptureTarget& sink) {
    // The sink is attached only for this frame and detached afterwards, so the filter keeps no
    // pointer to the caller's object.
    filter->add_target(&sink);
    filter->set_input_texture_object(input, rotation, 0);
    filter->update(1);
    filter->remove_target(&sink);
}

std::string fragment_shader(const std::string& body, int inputs) {
    std::string text = "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; ";
    // A second input gets its own coordinate and sampler, read into c1.
    if (inputs > 1) text += "varying highp vec2 v_tex_coord1; uniform sampler2D color_map1; ";
    text += "void main() { vec4 c0 = texture2D(color_map, v_tex_coord); ";
    if (inputs > 1) text += "vec4 c1 = texture2D(color_map1, v_tex_coord1); ";
    return text + body + " }";
}

void PipelineTest::SetUp() {
    FilterGLTest::SetUp();
    manager = FilterManager::get_instance();
    ASSERT_NE(manager, nullptr);
}

void PipelineTest::TearDown() {
    // Both singletons go before FilterGLTest::TearDown, so they are released while the context
    // still lives.
    FilterManager::release_instance();
    EffectFilterRegisterHelper::destroy_instance();
    FilterGLTest::TearDown();
}

void PipelineTest::make_source_and_output(TextureObject* input, TextureObject* output) {
    ASSERT_TRUE(manager->create_input_source(SOURCE_TYPE_TEXTURE, ROTATION_NONE, INTERNAL_TEX_TYPE_2D));
    auto* source = dynamic_cast<SourceTexture*>(manager->get_input_source());
    ASSERT_NE(source, nullptr);
    // Setting the texture id touches GL state, so this step runs on the GL thread.
    on_gl([&] { source->set_texture_id(input->get_texture(), input->_width, input->_height, GL_TEXTURE_2D); });
    // An empty id means that no output target was made.
    ASSERT_FALSE(manager->create_output_target(output, ROTATION_NONE, FILL_MODE_FIT).empty());
}

}  // namespace ae::test

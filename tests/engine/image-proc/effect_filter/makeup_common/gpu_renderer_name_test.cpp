/*
 * Checks that gpu_renderer_name gives the context's vendor and renderer strings joined by a space,
 * that an override replaces them, and that clearing the override brings them back.
 */
#include "engine/image-proc/effect_filter/makeup_common/gpu_renderer_name.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "filter_fixture.h"

namespace {

class GpuRendererNameTest : public ae::test::FilterGLTest {};

TEST_F(GpuRendererNameTest, ContextNameUntilATestSubstitutesOne) {
    on_gl([] {
        const std::string real = std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))) + " " +
                                 reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        EXPECT_EQ(ae::gpu_renderer_name(), real);
        ae::set_gpu_renderer_name_override("Qualcomm Adreno (TM) 330");
        EXPECT_EQ(ae::gpu_renderer_name(), "Qualcomm Adreno (TM) 330");
        // An empty override is still an override: the name reads empty rather than falling back to
        // the context's.
        ae::set_gpu_renderer_name_override("");
        EXPECT_EQ(ae::gpu_renderer_name(), "");
        ae::clear_gpu_renderer_name_override();
        EXPECT_EQ(ae::gpu_renderer_name(), real);
    });
}

}  // namespace

/*
 * Tests FramebufferObject and RenderbufferObject: how their pool keys are built from size and
 * attributes, drawing through an active framebuffer into its texture, skipping redundant
 * attachment binds, renderbuffer storage and reuse of both through the render context's pools.
 */
#include "engine/gl_objects/framebuffer_object.h"

#include "engine/gl_objects/renderbuffer_object.h"
#include "engine/gl_objects/texture_object.h"
#include "support/gl_test_support.h"

namespace {

using ae::FramebufferObject;
using ae::RenderbufferObject;
using ae::TextureObject;
using ae::test::RenderContextTest;

// The currently bound framebuffer name; 0 is the default framebuffer.
GLint bound_framebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// A framebuffer's key has zero size and carries only its pool tag; a renderbuffer's key carries
// its size, internal format and attachment, so a stencil buffer and a depth buffer of the same
// size never share a pool entry.
TEST(FramebufferObjectTest, PoolKeysOfFramebuffersAndRenderbuffers) {
    FramebufferObject::Attributes tagged;
    tagged.pool_tag = 3;
    RenderbufferObject::Attributes stencil;
    stencil.internal_format = GL_STENCIL_INDEX8;
    stencil.attachment = GL_STENCIL_ATTACHMENT;
    struct Case {
        ae::PoolKey key;
        ae::PoolKey expected;
    };
    const Case cases[] = {
        {ae::Cacheable::pool_key(0, 0, FramebufferObject::_s_default_framebuffer_attributes), {0, 0, {0}}},
        {ae::Cacheable::pool_key(0, 0, tagged), {0, 0, {3}}},
        {ae::Cacheable::pool_key(720, 1280, RenderbufferObject::_s_default_renderbuffer_attributes),
         {720, 1280, {33189, 36096}}},
        {ae::Cacheable::pool_key(64, 32, stencil), {64, 32, {36168, 36128}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST_F(RenderContextTest, ActiveFramebufferDrawsIntoItsTextureWithItsViewport) {
    on_gl([] {
        FramebufferObject::Attributes attributes;
        FramebufferObject framebuffer(0, 0, &attributes);
        EXPECT_EQ(framebuffer._width, 0);
        TextureObject texture(720, 1280, false, nullptr);

        // With no texture attached, active leaves the default framebuffer bound.
        framebuffer.active();
        EXPECT_EQ(bound_framebuffer(), 0) << "no texture yet: the default framebuffer";

        framebuffer.bind_texture(&texture);
        framebuffer.inactive();
        // Once a texture is attached, active binds this framebuffer and sets the viewport to the
        // texture's 720x1280, even though the framebuffer was created with size 0.
        framebuffer.active();
        EXPECT_EQ(bound_framebuffer(), static_cast<GLint>(framebuffer.get_framebuffer_id()));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 720, 1280}));

        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The top-right pixel (719,1279) shows the clear colour, so drawing reached the whole
        // attached texture.
        EXPECT_EQ(ae::test::read_pixels(719, 1279, 1, 1), (std::vector<uint8_t>{255, 255, 0, 255}));
        framebuffer.inactive();
        EXPECT_EQ(bound_framebuffer(), 0);
    });
}

// After the first binds the framebuffer is complete; repeating the same attachment, or passing
// null, changes nothing, so the binding stays 0 and the stored attachments stay as they were.
TEST_F(RenderContextTest, BindingTheSameAttachmentAgainMakesNoGlCall) {
    on_gl([] {
        FramebufferObject framebuffer(0, 0, nullptr);
        TextureObject texture(4, 4, false, nullptr);
        RenderbufferObject depth(4, 4, nullptr);
        framebuffer.bind_texture(&texture);
        framebuffer.bind_renderbuffer(&depth);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        framebuffer.inactive();

        // Each of these would bind the framebuffer if it did anything.
        framebuffer.bind_texture(&texture);
        framebuffer.bind_renderbuffer(&depth);
        framebuffer.bind_texture(nullptr);
        framebuffer.bind_renderbuffer(nullptr);
        EXPECT_EQ(bound_framebuffer(), 0);
        EXPECT_EQ(framebuffer.get_texture_object(), &texture);
        EXPECT_EQ(framebuffer.get_renderbuffer_object(), &depth);
    });
}

TEST_F(RenderContextTest, RenderbufferHasStorageOfItsSizeAndFormat) {
    on_gl([] {
        // Default attributes give depth storage of exactly the requested size.
        RenderbufferObject renderbuffer(48, 24, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get_renderbuffer_id());
        GLint width = 0, height = 0, format = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(width, 48);
        EXPECT_EQ(height, 24);
        EXPECT_EQ(format, GL_DEPTH_COMPONENT16);
    });
}

// Objects fetched on the GL thread and released outside it go back into their pools, one per key;
// fetching with the same key returns the very same framebuffer.
TEST_F(RenderContextTest, FramebuffersAndRenderbuffersPoolInTheRenderContext) {
    FramebufferObject::Attributes fb_attributes;
    RenderbufferObject::Attributes rb_attributes;
    FramebufferObject* framebuffer = nullptr;
    RenderbufferObject* renderbuffer = nullptr;
    on_gl([&] {
        framebuffer = context->get_framebuffer_pool()->fetch_object(0, 0, &fb_attributes);
        renderbuffer = context->get_renderbuffer_pool()->fetch_object(16, 16, &rb_attributes);
    });
    framebuffer->release(true);
    renderbuffer->release(true);
    EXPECT_EQ(context->get_framebuffer_pool()->pooled_count(0, 0, &fb_attributes), 1);
    EXPECT_EQ(context->get_renderbuffer_pool()->pooled_count(16, 16, &rb_attributes), 1);
    on_gl([&] {
        EXPECT_EQ(context->get_framebuffer_pool()->fetch_object(0, 0, &fb_attributes), framebuffer);
        framebuffer->release(false);
    });
}

}  // namespace

// Where a frame draws: the back buffer or its multisampled stand-in, the views' own frame
// buffers, the last-draw copy and the transform-feedback buffer.
#include <algorithm>

#include "engine/log/log.h"
#include "engine/rendering/gfx/gl_backend.h"

namespace gfx::detail {

// Stores the settings on any thread. On the render thread it also decides whether the back buffer
// can be drawn to, and it creates or rebuilds the multisampled target that stands in for the back
// buffer.
void GlBackend::configure(const FrameSettings& settings, bool render_thread) {
    // A changed back buffer rearms the one-time warning in bind_view, so a new unusable value is
    // reported once more.
    if (settings.back_buffer != _settings.back_buffer) _warned_no_back_buffer = false;
    _settings = settings;
    // Off the render thread only the settings change, and _back_buffer_usable and the multisampled
    // target keep their old state until a render-thread call.
    if (!render_thread) return;  // frame buffers belong to the render thread's context
    // 0 is the context's own surface; any other name must be a frame buffer of this context.
    _back_buffer_usable = settings.back_buffer != k_no_back_buffer &&
                          (settings.back_buffer == 0 || glIsFramebuffer(settings.back_buffer));
    // The field holds a power-of-two exponent. Code 3 asks for 1 << 3 = 8 samples, capped by
    // GL_MAX_SAMPLES, so with a cap of 4 the target gets 4. Code 0 means no multisampling.
    const uint32_t code = (settings.reset_flags & RESET_MSAA_MASK) >> RESET_MSAA_SHIFT;
    GLint max_samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const uint16_t samples = code ? uint16_t(std::min<GLint>(1 << code, max_samples)) : 0;
    // A single sample counts as none, so wanted[2] is 0 or at least 2. An unchanged width, height
    // and sample triple keeps the current target without any GL work.
    const uint16_t wanted[3] = {settings.width, settings.height, uint16_t(samples > 1 ? samples : 0)};
    if (std::equal(wanted, wanted + 3, _msaa_size)) return;
    // The new triple is recorded even when no target is made, so repeating a zero-sample or
    // zero-size request stops at the comparison above.
    delete_multisampled_target();
    std::copy(wanted, wanted + 3, _msaa_size);
    if (!wanted[2] || !wanted[0] || !wanted[1]) return;
    // Index 0 is colour and index 1 is depth-stencil, matching the formats and attachments below.
    glGenRenderbuffers(2, _msaa_renderbuffers);
    const GLenum formats[2] = {GL_RGBA8, GL_DEPTH24_STENCIL8};
    for (int i = 0; i < 2; ++i) {
        glBindRenderbuffer(GL_RENDERBUFFER, _msaa_renderbuffers[i]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted[2], formats[i], wanted[0], wanted[1]);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &_msaa_frame_buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _msaa_frame_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaa_renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msaa_renderbuffers[1]);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "no %u-sample target of %ux%u: the back buffer is drawn without multisampling\n",
               wanted[2], wanted[0], wanted[1]);
        // Deleting also zeroes _msaa_size, so the next configure with the same settings tries to
        // build the target again.
        delete_multisampled_target();
    }
}

// The two renderbuffers are generated as a pair and deleted together. Zeroed names and size mean
// "no multisampled target" to bind_view and resolve_back_buffer.
void GlBackend::delete_multisampled_target() {
    if (_msaa_frame_buffer) glDeleteFramebuffers(1, &_msaa_frame_buffer);
    if (_msaa_renderbuffers[0]) glDeleteRenderbuffers(2, _msaa_renderbuffers);
    _msaa_frame_buffer = 0;
    _msaa_renderbuffers[0] = _msaa_renderbuffers[1] = 0;
    std::fill(_msaa_size, _msaa_size + 3, 0);
}

// Binds the view's frame buffer or the back buffer, sets the viewport from the view rect and
// applies the view's clears. False means nothing should be drawn for this view, because its frame
// buffer has no GL name or the back buffer is unusable.
bool GlBackend::bind_view(const View& view) {
    GLuint target;
    GLsizei size[2];
    if (view.frame_buffer != k_invalid_handle) {
        const FrameBuffer& fb = _frame_buffers[view.frame_buffer];
        if (!fb.id) return false;
        target = fb.id;
        size[0] = fb.width;
        size[1] = fb.height;
    } else {
        if (!_back_buffer_usable) {
            // Drawing into whatever happens to be bound would paint over someone else's target.
            if (!_warned_no_back_buffer) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "views on the back buffer draw nothing: no back buffer is set (%u)\n",
                       unsigned(_settings.back_buffer));
                _warned_no_back_buffer = true;
            }
            return false;
        }
        // The multisampled target receives the drawing, and resolve_back_buffer later copies it to
        // the real back buffer.
        target = _msaa_frame_buffer ? _msaa_frame_buffer : GLuint(_settings.back_buffer);
        size[0] = _settings.width;
        size[1] = _settings.height;
        // Tells resolve_back_buffer that there is something to copy.
        _drew_to_back_buffer = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // copy_to_last_draw blits from this target at this size.
    _current_target = target;
    _current_size[0] = size[0];
    _current_size[1] = size[1];
    GLint x = view.rect[0];
    GLint y = view.rect[1];
    GLsizei width = view.rect[2];
    GLsizei height = view.rect[3];
    if (width == 0 || height == 0) {  // an unset rect covers the target
        // A zero-sized target still gets a 1x1 viewport.
        width = size[0] ? size[0] : 1;
        height = size[1] ? size[1] : 1;
    }
    // Rects are given from the top-left corner, GL counts rows from the bottom.
    if (size[1]) y = size[1] - y - height;
    // On a 720-high target, a rect at y 20 with height 100 becomes GL y 720 - 20 - 100 = 600.
    glViewport(x, y, width, height);
    if (!view.clear_flags) return true;
    GLbitfield mask = 0;
    if (view.clear_flags & CLEAR_COLOR) {
        const uint32_t c = view.clear_rgba;
        // Write masks are opened because glClear honours them and an earlier draw may have closed
        // them.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Red sits in the top byte: 0xFF000080 gives red 1.0, green 0, blue 0 and alpha 128/255 ≈
        // 0.502.
        glClearColor((c >> 24) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (view.clear_flags & CLEAR_DEPTH) {
        glDepthMask(GL_TRUE);
        glClearDepthf(view.clear_depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (view.clear_flags & CLEAR_STENCIL) {
        glStencilMask(0xFF);
        glClearStencil(view.clear_stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the view's rect only.
    glEnable(GL_SCISSOR_TEST);
    // The scissor uses the flipped y, so it matches the viewport.
    glScissor(x, y, width, height);
    glClear(mask);
    // Switched off so that later draws are not clipped to this rect.
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void GlBackend::resolve_back_buffer() {
    if (!_msaa_frame_buffer || !_drew_to_back_buffer || !_back_buffer_usable) return;
    const GLint w = _msaa_size[0];
    const GLint h = _msaa_size[1];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaa_frame_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _settings.back_buffer);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blits the colour of the target last bound by bind_view into the last_draw frame buffer, then
// rebinds that target so drawing can go on. It is skipped when last_draw is unset, has no GL name
// or is itself the source.
void GlBackend::copy_to_last_draw() {
    if (_settings.last_draw == k_invalid_handle) return;
    const FrameBuffer& target = _frame_buffers[_settings.last_draw];
    if (!target.id || target.id == _current_target) return;
    // The scissor test would clip the blit.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _current_target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.id);
    glBlitFramebuffer(0, 0, _current_size[0], _current_size[1], 0, 0, _current_size[0], _current_size[1],
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, _current_target);
    ++_last_draw_copies;
}

// 100 vertices at a 16-byte stride need 1600 bytes. The product is formed in 64 bits so a large
// count cannot wrap to a small value.
bool GlBackend::feedback_fits(const Draw& draw, uint32_t count) const {
    const Program& program = _programs[draw.program];
    const Buffer& out = (draw.feedback_dynamic ? _dynamic_vertex_buffers : _vertex_buffers)[draw.feedback_idx];
    if (!program.feedback_stride || !out.id) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "feedback draw refused: program %u writes no v_transformFeedbackOut\n",
               draw.program);
        return false;
    }
    const uint64_t needed = uint64_t(count) * program.feedback_stride;
    if (out.size < needed) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "feedback draw refused: %u vertices need %llu bytes, the buffer holds %u\n",
               count, static_cast<unsigned long long>(needed), out.size);
        return false;
    }
    return true;
}

// Meant to follow a true result from feedback_fits. Rasterization is discarded so the draw only
// writes vertex output to binding 0, and the draw must use points to match
// glBeginTransformFeedback.
void GlBackend::begin_feedback(const Draw& draw) {
    const Buffer& out = (draw.feedback_dynamic ? _dynamic_vertex_buffers : _vertex_buffers)[draw.feedback_idx];
    glEnable(GL_RASTERIZER_DISCARD);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, out.id);
    glBeginTransformFeedback(GL_POINTS);
}

}  // namespace gfx::detail

// The GL blend and culling state a filter saves before its own draw and puts back after it, and the
// blend factor codes that scripts and the platform use in place of GL enums.
#pragma once

namespace ae {

struct BlendFunction {
    bool enable = false;
    unsigned src_rgb = 0x0302;    // GL_SRC_ALPHA
    unsigned dst_rgb = 0x0303;    // GL_ONE_MINUS_SRC_ALPHA
    unsigned src_alpha = 0x0302;  // GL_SRC_ALPHA
    unsigned dst_alpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
};

// Codes 1 to 10 name the GL factors in the order of the table; any other code is GL_ZERO.
unsigned get_factor_enum(int code);
// Both read or change the current context's state, so they run on the render thread.
void save_blend_state(BlendFunction& out);
void set_blend_state(const BlendFunction& in);

// Saves the blend state so a draw may set its own, and puts it back, all four factors, when it goes.
// Render thread only.
class BlendStateGuard {
public:
    BlendStateGuard();
    ~BlendStateGuard();
    BlendStateGuard(const BlendStateGuard&) = delete;
    BlendStateGuard& operator=(const BlendStateGuard&) = delete;

private:
    BlendFunction _saved;
};

// Turns face culling off for a draw whose triangles may wind either way, and puts the culling it
// found, with its mode, back when it goes. Render thread only.
class CullingOffGuard {
public:
    CullingOffGuard();
    ~CullingOffGuard();
    CullingOffGuard(const CullingOffGuard&) = delete;
    CullingOffGuard& operator=(const CullingOffGuard&) = delete;

private:
    bool _was_enabled = false;
    int _mode = 0x0405;  // GL_BACK
};

}  // namespace ae

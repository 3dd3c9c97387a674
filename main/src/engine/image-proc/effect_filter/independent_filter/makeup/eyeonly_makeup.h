// The eye opening as a layer of its own, which confines the lenses to the visible eyeball: drawn
// once to clear the opening's alpha (so the lens layer shows only there) and once after the lens
// to lay it over the frame by the alpha the lens left. Owned and driven by the eyeball layer.
#pragma once

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class EyeonlyMakeUp : public BaseMakeUp {
public:
    enum DrawMode : int {
        kClearOpening = 0,
        kComposeLens = 1,
    };

    ~EyeonlyMakeUp() override;

    void init_program() override;
    // Makes the layer's program current and draws it in the mode.
    void draw_in_mode(int mode);
    // Uploads the landmark store's eye-opening mesh into buffers of its own.
    void build_eye_mesh();

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;

private:
    unsigned _own_texcoord_buffer = 0;
    unsigned _own_index_buffer = 0;
    int _draw_mode = kClearOpening;
};

}  // namespace ae

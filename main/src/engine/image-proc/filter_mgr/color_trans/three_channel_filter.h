// The three-byte read-back stage: packs RGB (mode 1) or BGR (mode 0) pixels into RGBA texels,
// four input pixels to three texels, so that a plain RGBA read of the output is a gapless stream
// of three-byte pixels. The output is three quarters of the input's width.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

class ThreeChannelFilter : public Filter {
public:
    enum Mode : int { THREE_CHANNEL_BGR = 0, THREE_CHANNEL_RGB = 1 };

    static ThreeChannelFilter* create(int mode);
    bool init();
    void draw() override;
    // Stores (0.75 x, y): the packing needs the narrower output.
    void set_texture_scale(float x, float y) override;

private:
    explicit ThreeChannelFilter(int mode);
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    int _type_location = -1;
    int _tex_width_location = -1;
    int _mode;
};

}  // namespace ae

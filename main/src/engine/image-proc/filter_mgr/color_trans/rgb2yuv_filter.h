// The YUV 4:2:0 read-back stage: one RGBA texture holding the luminance plane (four pixels per
// texel) over the chroma, so that a plain RGBA read yields the whole frame. Modes: 0 = Y then
// interleaved U,V; 1 = Y then interleaved V,U; 2 = Y, U plane, V plane; 3 = Y, V plane, U plane.
// The output is a quarter of the input's width and one and a half times its height.
#pragma once

#include "engine/filter_framework/filter.h"

namespace ae {

class Rgb2YuvFilter : public Filter {
public:
    static Rgb2YuvFilter* create(int mode);
    bool init();
    void draw() override;
    // Stores (0.25 x, 1.5 y).
    void set_texture_scale(float x, float y) override;

private:
    explicit Rgb2YuvFilter(int mode) : _mode(mode) { set_texture_scale(1.0f, 1.0f); }
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    int _mode;
    int _type_location = -1;
    int _tex_width_location = -1;
    int _tex_height_location = -1;
};

}  // namespace ae

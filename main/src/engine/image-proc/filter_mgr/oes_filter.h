// The camera copy stage: copies a camera texture through the texture matrix the camera reports
// (property "tex_matrix"). A matrix that turns the picture a quarter exchanges the output's width
// and height, as an input rotation does; both together cancel out.
#pragma once

#include "engine/filter_framework/filter.h"
#include "engine/math/matrix4.h"

namespace ae {

class OESFilter : public Filter {
public:
    enum Mode : int {
        MODE_EXTERNAL = 0,  // the input is an external (GL_TEXTURE_EXTERNAL_OES) texture
        MODE_2D = 1,        // any other value: a GL_TEXTURE_2D input
    };

    // The caller picks the mode from the texture type it knows: the other kind samples nothing.
    static OESFilter* create(int mode);
    bool init();
    bool need_swap_width_height() override;
    void draw() override;

private:
    explicit OESFilter(int mode) : _mode(mode) {}
    template <typename T, typename... Args>
    friend T* create_initialised_filter(Args&&... args);

    int _tex_matrix_location = -1;
    Matrix4 _tex_matrix;
    int _mode;
};

}  // namespace ae

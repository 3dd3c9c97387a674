// The private frame cache of the texture sources: copies the camera's external (OES) texture, or
// a plain 2D texture, through the texture transform the camera reports.
#pragma once

#include "engine/filter_framework/tex_cache_filter.h"
#include "engine/math/matrix4.h"

namespace ae {

class OESCacheFilter : public TexCacheFilter {
public:
    enum Type : int {
        TYPE_OES = 0,  // GL_TEXTURE_EXTERNAL_OES input
        TYPE_2D = 1,   // GL_TEXTURE_2D input
    };

    static OESCacheFilter* create(int count, Type type);

    bool init() override;
    void set_tex_matrix(const float* matrix);
    const Matrix4& get_tex_matrix() const { return _tex_matrix; }
    // A transform that turns the texture a quarter and an input rotation that does so cancel out.
    bool need_swap_width_height() override;
    void draw() override;

private:
    OESCacheFilter(int count, Type type);

    int _tex_matrix_location = -1;
    Matrix4 _tex_matrix;
    Type _type;
};

}  // namespace ae

// The cover layer: lays its image over the face with plain alpha blending. It neither reads the
// frame nor weighs its image by the layer's opacity.
#pragma once

#include "engine/image-proc/effect_filter/independent_filter/makeup/base_makeup.h"

namespace ae {

class FaceCover : public BaseMakeUp {
public:
    void init_program() override;

protected:
    bool bind_textures() override;
    bool set_uniforms() override;
    bool apply_blend() override;
};

}  // namespace ae

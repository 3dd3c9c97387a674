/*
 * Lays the layer's material image over the face with plain alpha blending, sampling only that
 * image.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/face_cover.h"

#include <GLES2/gl2.h>

#include <string>

#include "engine/image-proc/effect_filter/independent_filter/makeup/makeup_shaders.h"

namespace ae {
namespace {

const char* const kCoverFragment = R"(
uniform sampler2D material_texture;
varying vec2 uv;
void main() { gl_FragColor = texture2D(material_texture, uv); }
)";

}  // namespace

void FaceCover::init_program() {
    _build_program(makeup_shaders::kStandardVertex, std::string(makeup_shaders::kCommonBlends) + kCoverFragment);
}

bool FaceCover::bind_textures() {
    // Without a material the draw is refused; the material is bound to unit 0 as the shader's only
    // sampler.
    if (!_material) return false;
    _bind_texture(_material, 0, "material_texture");
    return true;
}

// The shader has no uniforms besides its sampler.
bool FaceCover::set_uniforms() { return true; }

bool FaceCover::apply_blend() {
    _blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

}  // namespace ae

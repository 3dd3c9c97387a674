// Shader text the makeup layers share, so that a blend written once means the same in every layer.
#pragma once

namespace ae::makeup_shaders {

// Places face points (0 to 1) on the framebuffer and samples the background under the pixel being
// drawn: attributes "position" and "texcoord", varyings "uv" (v flipped) and "background_texcoord".
extern const char* const kStandardVertex;

// The precision lines (high where the GPU offers it: the colour conversions divide by tiny
// values) and the blends that several layers use alike, over vec3 colours with the
// texture's alpha `a`: blend_multiply, blend_lighten (the texture premultiplied), blend_soft_light.
extern const char* const kCommonBlends;

}  // namespace ae::makeup_shaders

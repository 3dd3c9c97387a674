// The vertex shaders that move the texture coordinates of the face shaping grid by the face points,
// in three variants: the default one, one for GPUs whose floats are of low precision throughout, and
// one that reads every effect from uniform tables in place of code per effect (for GPUs that
// compile long per-effect code badly). All three share the interface: attributes "position" and
// "tex_coord", varying "v_tex_coord", uniforms "mvp_matrix", "locations" (39 slots for each of up to
// four faces), "face_count", "enable_detail_beauty" and "global_scale_value".
#pragma once

#include <string>

namespace ae {

enum class FaceShapingVariant { DEFAULT, LOW_PRECISION, TABLE };

const std::string& face_shaping_vertex_shader(FaceShapingVariant variant);

// Samples "color_map" at the moved coordinate, alpha forced to 1.
const std::string& face_shaping_fragment_shader();

}  // namespace ae

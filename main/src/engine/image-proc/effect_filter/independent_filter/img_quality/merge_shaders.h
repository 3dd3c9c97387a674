// The programs of the skin graph's merge pass (see merge_filter.h for the inputs).
#pragma once

#include <string>

namespace ae {

// "v_tex_coord" and its eight neighbours one output texel away ("width_offset", "height_offset").
const char* merge_neighbour_vertex_shader();
std::string merge_complex_fragment_shader();
std::string merge_simple_fragment_shader();

}  // namespace ae

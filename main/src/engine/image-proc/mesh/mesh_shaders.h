// The mesh filter's built-in shaders: with them the mesh pass redraws the frame under the mesh.
#pragma once

#include <string>

namespace ae {

const std::string& mesh_vertex_shader();
const std::string& mesh_fragment_shader();

}  // namespace ae

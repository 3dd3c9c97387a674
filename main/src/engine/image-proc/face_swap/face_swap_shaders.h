// The face swap's program: one pass copies the frame, the face passes paste the next face's pixels
// through the mask.
#pragma once

#include <string>

namespace ae {

const std::string& face_swap_vertex_shader();
const std::string& face_swap_fragment_shader();

}  // namespace ae

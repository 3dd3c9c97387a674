// The track filter's fragment shader, drawn over the filter's default vertex shader.
#pragma once

#include <string>

namespace ae {

const std::string& track_fragment_shader();

}  // namespace ae

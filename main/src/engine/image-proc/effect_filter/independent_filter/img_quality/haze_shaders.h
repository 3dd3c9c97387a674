// Fragment shaders of the haze-removal stages; "color_map" is input 0, "color_map1" input 1.
#pragma once

namespace ae {

const char* haze_gray_fragment_shader();
const char* haze_min_fragment_shader();
const char* haze_erode_fragment_shader();
const char* haze_guided_fragment_shader();
const char* haze_merge_fragment_shader();

}  // namespace ae

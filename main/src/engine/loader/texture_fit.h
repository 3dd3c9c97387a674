// A HUD button's size ratios fitted to the aspect of the texture its mesh shows first, so that its
// hit rectangle follows the picture: the ratio given as 0 is derived from the other one.
#pragma once

#include <glm/vec2.hpp>

namespace ae {

class Entity;

// Width 0: width = aspect x height, and `height_relative` becomes true (the width is then a ratio
// of the screen's height). Else height 0: height = width / aspect, `height_relative` false. Both
// given, or no texture whose aspect is known: the ratios as given, the flag untouched.
glm::vec2 fit_to_texture_aspect(const Entity* entity, bool& height_relative, float width_ratio, float height_ratio);

}  // namespace ae

// Lookup tables and filter images may ship in smaller copies beside the full one (dir/name_low.ext,
// dir/name_mid.ext); the device's filter-texture grade (CFG_FILTER_LUT_QUALITY) decides which copy
// is tried first, so weaker devices decode and upload less.
#pragma once

#include <string>

namespace ae {

class TextureObject;

// The file to decode for `path` at `lut_quality`: grades 0 and 1 prefer the "_low." copy, grade 2
// the "_mid." copy, any other grade the path itself. A copy is chosen only when it opens for
// reading; otherwise, and for an empty path, the path is returned as given.
std::string graded_image_path(const std::string& path, int lut_quality);

// Decodes the graded file of `path` (grade from the configuration) as RGBA into `texture`: its
// size becomes the image's (marked for re-creation when it changes) and the pixels wait for the
// texture's next use on the render thread. Any thread. An empty path or a file that does not
// decode leaves the texture untouched; false then.
bool load_graded_texture(TextureObject* texture, const std::string& path);

}  // namespace ae

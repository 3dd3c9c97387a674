/*
 * Picks the copy of an image file that suits the device's filter-texture grade, decodes it as RGBA
 * and hands the pixels to a texture object. graded_image_path only chooses a file name, and
 * load_graded_texture reads the grade from the engine configuration and passes the result to
 * decode_rgba_image.
 */
#include "engine/image-proc/texture/graded_texture_load.h"

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/utils/file_utils.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"

namespace ae {

std::string graded_image_path(const std::string& path, int lut_quality) {
    if (path.empty()) return path;
    const char* suffix = nullptr;
    // Grades 0 and 1 share the low copy. For example, "dir/face.png" at grade 1 becomes
    // "dir/face_low.png" when that file exists.
    if (lut_quality == 0 || lut_quality == 1) suffix = "_low.";
    if (lut_quality == 2) suffix = "_mid.";
    if (!suffix) return path;
    const ParsedFilePath parts = parse_file_path(path);
    const std::string candidate = parts.directory + parts.base_name + suffix + parts.extension;
    return file_exists(candidate) ? candidate : path;
}

bool load_graded_texture(TextureObject* texture, const std::string& path) {
    if (!texture || path.empty()) return false;
    const int grade = AREngineConfigs::get_instance()->get_config_int(CFG_FILTER_LUT_QUALITY);
    const DecodedRgbaImage image = decode_rgba_image(graded_image_path(path, grade));
    if (!image.pixels) return false;
    // The old size is compared before it is overwritten, so the flag records a real change of size
    // and not a reload at the same size.
    if (image.width != texture->_width || image.height != texture->_height) texture->_size_changed = true;
    texture->_width = image.width;
    texture->_height = image.height;
    texture->upload_pixels(image.pixels.get());
    return true;
}

}  // namespace ae

#include "engine/image-proc/texture/graded_texture_load.h"

#include <stb_image.h>

#include <cstdio>
#include <memory>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/utils/file_utils.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

namespace {

bool opens_for_reading(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

std::string graded_image_path(const std::string& path, int lut_quality) {
    if (path.empty()) return path;
    const char* suffix = nullptr;
    if (lut_quality == 0 || lut_quality == 1) suffix = "_low.";
    if (lut_quality == 2) suffix = "_mid.";
    if (!suffix) return path;
    const ParsedFilePath parts = parse_file_path(path);
    const std::string candidate = parts.directory + parts.base_name + suffix + parts.extension;
    return opens_for_reading(candidate) ? candidate : path;
}

bool load_graded_texture(TextureObject* texture, const std::string& path) {
    if (!texture || path.empty()) return false;
    const int grade = AREngineConfigs::get_instance()->get_config_int(CFG_FILTER_LUT_QUALITY);
    const std::string chosen = graded_image_path(path, grade);
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(chosen.c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels || width < 1 || height < 1) return false;
    if (width != texture->_width || height != texture->_height) texture->_size_changed = true;
    texture->_width = width;
    texture->_height = height;
    texture->upload_pixels(pixels.get());
    return true;
}

}  // namespace ae

// libkiln carries the one compiled copy of stb's decoder; libstratum decodes through the functions
// of image_decoder.h, which it shares with the filters.
#include "engine/filter_framework/image_decoder.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "engine/filter_framework/jpeg_decoder.h"

// stb's JPEG reader writes past its own tables on hostile streams; JPEG goes to libjpeg-turbo.
#define STBI_NO_JPEG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace ae {

bool image_info(const unsigned char* data, size_t size, int* width, int* height, int* channels) {
    if (is_jpeg(data, size)) return jpeg_info(data, size, width, height, channels);
    return size <= INT_MAX && stbi_info_from_memory(data, static_cast<int>(size), width, height, channels) != 0;
}

unsigned char* decode_image(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                            int channels_wanted) {
    if (is_jpeg(data, size)) return decode_jpeg(data, size, width, height, channels, channels_wanted);
    if (!data || size > INT_MAX) return nullptr;
    return stbi_load_from_memory(data, static_cast<int>(size), width, height, channels, channels_wanted);
}

unsigned char* decode_image_file(const std::string& path, int* width, int* height, int* channels,
                                 int channels_wanted) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buffer[1 << 14];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // stb reads at most INT_MAX bytes; a larger file is no image taken here.
        if (bytes.size() + got > INT_MAX) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool whole = std::feof(file) != 0;
    std::fclose(file);
    if (!whole) return nullptr;
    return decode_image(bytes.data(), bytes.size(), width, height, channels, channels_wanted);
}

void free_image_pixels(void* pixels) { stbi_image_free(pixels); }

}  // namespace ae

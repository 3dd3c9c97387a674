// Image reader: decodes PNG, EXR, the formats of the shared stb decoder (JPEG, HDR, BMP, TGA ...)
// and uncompressed KTX 1 files into one container shape that textures are created from.
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/gfx_types.h"

namespace gfx {

// Pixels of a decoded image. `data` holds, face after face (six for a cube map, else one), that
// face's mip levels from the largest down, each level tightly packed with its rows in file order.
struct ImageContainer {
    AllocatorI* allocator;
    void* data;
    uint32_t size;
    TextureFormat::Enum format;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint16_t num_layers;
    uint8_t num_mips;
    bool has_alpha;
    bool cube_map;
};

// Largest image the reader accepts, per side and in pixels, so that a hostile header cannot ask
// for gigabytes.
constexpr uint32_t k_max_image_extent = 16384;
constexpr uint64_t k_max_image_pixels = uint64_t(1) << 25;

// Decodes `data`; with a target format other than TextureFormat::Count the pixels are converted
// to it (normalised targets clamp to 0..1, missing colour channels read 0 and a missing alpha 1).
// Gives null for data it cannot read, including truncated or corrupt files.
ImageContainer* image_parse(AllocatorI* allocator, const void* data, uint32_t size,
                            TextureFormat::Enum target = TextureFormat::Count);

// A container with room for the image, filled from `data` when it is not null.
ImageContainer* image_alloc(AllocatorI* allocator, TextureFormat::Enum format, uint16_t width, uint16_t height,
                            uint16_t depth, uint16_t num_layers, bool cube_map, bool has_mips,
                            const void* data = nullptr);
void image_free(ImageContainer* image);

// Converts the whole container to `target`; null when either format has no colour channels.
ImageContainer* image_convert(AllocatorI* allocator, const ImageContainer& source, TextureFormat::Enum target);

}  // namespace gfx

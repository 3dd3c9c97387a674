// The per-file-type decoders behind image_parse. Each gives null for data it cannot read.
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/image.h"

namespace gfx::detail {

bool is_png(const uint8_t* data, uint32_t size);
bool is_exr(const uint8_t* data, uint32_t size);
bool is_ktx(const uint8_t* data, uint32_t size);

ImageContainer* decode_png(AllocatorI* allocator, const uint8_t* data, uint32_t size);
ImageContainer* decode_exr(AllocatorI* allocator, const uint8_t* data, uint32_t size);
ImageContainer* decode_ktx(AllocatorI* allocator, const uint8_t* data, uint32_t size);
// JPEG, HDR (as RGBA32F), BMP, TGA, GIF, PSD, PIC and PNM through the shared stb decoder.
ImageContainer* decode_stb(AllocatorI* allocator, const uint8_t* data, uint32_t size);

// A container for `mips` levels of each face, or null when the size is not acceptable.
ImageContainer* make_image(AllocatorI* allocator, TextureFormat::Enum format, uint32_t width, uint32_t height,
                           uint32_t depth, uint32_t layers, bool cube_map, uint8_t mips);

// True when an image of this size may be allocated.
inline bool acceptable_extent(uint64_t width, uint64_t height, uint64_t depth = 1) {
    return width && height && depth && width <= k_max_image_extent && height <= k_max_image_extent &&
           depth <= k_max_image_extent && width * height * depth <= k_max_image_pixels;
}

}  // namespace gfx::detail

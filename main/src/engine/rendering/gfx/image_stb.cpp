// 8-bit images decode through the engine's one image decoder (JPEG by libjpeg-turbo); Radiance
// files, which that road does not read, through stb's float loader in libkiln.
#include <stb_image.h>

#include <cstring>

#include "engine/filter_framework/image_decoder.h"
#include "engine/rendering/gfx/image_decoders.h"

namespace gfx::detail {

namespace {

constexpr uint64_t k_max_pixels_per_byte = 4096;

}  // namespace

ImageContainer* decode_stb(AllocatorI* allocator, const uint8_t* data, uint32_t size) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (size > INT32_MAX || !ae::image_info(data, size, &width, &height, &channels)) return nullptr;
    if (width <= 0 || height <= 0 || !acceptable_extent(uint64_t(width), uint64_t(height))) return nullptr;
    // The decoder allocates the whole image before it finds the data missing; no format it reads
    // packs more than a few thousand pixels into a byte, so a header promising more is a lie.
    if (uint64_t(width) * uint64_t(height) > uint64_t(size) * k_max_pixels_per_byte) return nullptr;

    // Radiance files are high dynamic range: kept as 32-bit float with alpha 1.
    const bool hdr = stbi_is_hdr_from_memory(data, int(size));
    void* pixels = nullptr;
    TextureFormat::Enum format;
    if (hdr) {
        pixels = stbi_loadf_from_memory(data, int(size), &width, &height, &channels, 4);
        format = TextureFormat::RGBA32F;
    } else {
        pixels = ae::decode_image(data, size, &width, &height, &channels, 0);
        static const TextureFormat::Enum k_by_channels[] = {TextureFormat::R8, TextureFormat::RG8, TextureFormat::RGB8,
                                                            TextureFormat::RGBA8};
        format = channels >= 1 && channels <= 4 ? k_by_channels[channels - 1] : TextureFormat::Count;
    }
    ImageContainer* image = nullptr;
    if (pixels && format != TextureFormat::Count) {
        image = make_image(allocator, format, uint32_t(width), uint32_t(height), 1, 1, false, 1);
        if (image) std::memcpy(image->data, pixels, image->size);
        if (image) image->has_alpha = !hdr && (channels == 2 || channels == 4);
    }
    ae::free_image_pixels(pixels);
    return image;
}

}  // namespace gfx::detail

/*
 * Creates, fills, frees and parses image containers. make_image sizes one pixel block for every
 * face, layer and mip level from the format table, plus one block for the container itself. Both
 * come from the caller's allocator, which the container keeps so that image_free can return both
 * to it. image_parse picks a decoder by the leading bytes and, given a target format, converts the
 * result and frees the decoded original.
 */
#include "engine/rendering/gfx/image.h"

#include <cstdlib>
#include <cstring>

#include "engine/rendering/gfx/image_decoders.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx {

// A zero-byte request is raised to one byte.
void* DefaultAllocator::alloc(size_t size) { return std::malloc(size ? size : 1); }
void DefaultAllocator::free(void* data) { std::free(data); }

namespace detail {

ImageContainer* make_image(AllocatorI* allocator, TextureFormat::Enum format, uint32_t width, uint32_t height,
                           uint32_t depth, uint32_t layers, bool cube_map, uint8_t mips) {
    const FormatInfo* info = format_info(format);
    // Nothing is allocated when the format is unknown, the extent is rejected, or there are zero
    // layers or mips.
    if (!allocator || !info || !acceptable_extent(width, height, depth) || layers == 0 || mips == 0) return nullptr;
    // A cube map counts six faces per layer, so 2 layers give 12 faces.
    const uint64_t size = texture_data_size(*info, width, height, depth, (cube_map ? 6 : 1) * layers, mips);
    // The size field is 32-bit, so larger totals are refused rather than truncated.
    if (size > UINT32_MAX) return nullptr;
    void* pixels = allocator->alloc(size);
    auto* image = static_cast<ImageContainer*>(allocator->alloc(sizeof(ImageContainer)));
    // If either allocation fails, both are handed back, the failed one as null.
    if (!pixels || !image) {
        allocator->free(pixels);
        allocator->free(image);
        return nullptr;
    }
    *image = ImageContainer{allocator, pixels,         uint32_t(size),        format,   width,
                            height,    depth,          uint16_t(layers),      mips,
                            info->channels == 4 || info->channels == 2,   cube_map};
    // has_alpha is set for two- or four-channel formats, so the second of two channels counts as
    // alpha.
    return image;
}

}  // namespace detail

ImageContainer* image_alloc(AllocatorI* allocator, TextureFormat::Enum format, uint16_t width, uint16_t height,
                            uint16_t depth, uint16_t num_layers, bool cube_map, bool has_mips, const void* data) {
    // Depth 0 and num_layers 0 are stored as 1.
    const uint32_t depth_count = depth ? depth : 1;
    // Without mips only the base level is stored.
    const uint8_t mips = has_mips ? full_mip_count(width, height, depth_count) : 1;
    ImageContainer* image = detail::make_image(allocator, format, width, height, depth_count,
                                               num_layers ? num_layers : 1, cube_map, mips);
    // data must hold at least image->size bytes in the container's layout.
    if (image && data) std::memcpy(image->data, data, image->size);
    return image;
}

void image_free(ImageContainer* image) {
    if (!image) return;
    // Read first, because the container holding it is freed last.
    AllocatorI* allocator = image->allocator;
    allocator->free(image->data);
    allocator->free(image);
}

ImageContainer* image_parse(AllocatorI* allocator, const void* data, uint32_t size, TextureFormat::Enum target) {
    if (!allocator || !data || size == 0) return nullptr;
    // Count keeps the decoded format, and any other value must be a known format.
    if (target != TextureFormat::Count && !format_info(target)) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImageContainer* image = nullptr;
    // Anything without a KTX, PNG or EXR signature goes to decode_stb.
    if (detail::is_ktx(bytes, size)) {
        image = detail::decode_ktx(allocator, bytes, size);
    } else if (detail::is_png(bytes, size)) {
        image = detail::decode_png(allocator, bytes, size);
    } else if (detail::is_exr(bytes, size)) {
        image = detail::decode_exr(allocator, bytes, size);
    } else {
        image = detail::decode_stb(allocator, bytes, size);
    }
    // Decoding failed, no target was given, or the format already matches.
    if (!image || target == TextureFormat::Count || target == image->format) return image;
    ImageContainer* converted = image_convert(allocator, *image, target);
    // The decoded image is freed even when conversion fails, and null is then returned.
    image_free(image);
    return converted;
}

}  // namespace gfx

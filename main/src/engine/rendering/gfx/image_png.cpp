/*
 * Decodes PNG files with lodepng into a one-level 2D container whose format follows the file's
 * colour type and bit depth. lodepng_inspect reads only the header to choose the output layout,
 * and the full decode then converts to that layout. 16-bit samples are put into host order during
 * the copy.
 */
#include <lodepng.h>

#include <cstring>
#include <vector>

#include "engine/rendering/gfx/image_decoders.h"

namespace gfx::detail {

bool is_png(const uint8_t* data, uint32_t size) {
    static const uint8_t k_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, k_signature, 8) == 0;
}

ImageContainer* decode_png(AllocatorI* allocator, const uint8_t* data, uint32_t size) {
    unsigned width = 0;
    unsigned height = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned inspected = lodepng_inspect(&width, &height, &state, data, size);
    const LodePNGColorType type = state.info_png.color.colortype;
    const unsigned bits = state.info_png.color.bitdepth;
    lodepng_state_cleanup(&state);
    // The extent is checked before the full decode allocates its pixel buffer.
    if (inspected != 0 || !acceptable_extent(width, height)) return nullptr;

    // Grey and grey-alpha keep their channel count; a palette expands to RGBA; 16-bit RGB gains
    // an alpha channel since there is no three-channel 16-bit format to hold it.
    const bool wide = bits == 16;
    LodePNGColorType out_type = LCT_RGBA;
    TextureFormat::Enum format = wide ? TextureFormat::RGBA16 : TextureFormat::RGBA8;
    if (type == LCT_GREY) {
        out_type = LCT_GREY;
        format = wide ? TextureFormat::R16 : TextureFormat::R8;
    } else if (type == LCT_GREY_ALPHA) {
        out_type = LCT_GREY_ALPHA;
        format = wide ? TextureFormat::RG16 : TextureFormat::RG8;
    } else if (type == LCT_RGB && !wide) {
        out_type = LCT_RGB;
        format = TextureFormat::RGB8;
    }
    std::vector<unsigned char> pixels;
    if (lodepng::decode(pixels, width, height, data, size, out_type, wide ? 16 : 8) != 0) return nullptr;
    ImageContainer* image = make_image(allocator, format, width, height, 1, 1, false, 1);
    // A decoded buffer whose size differs from the container's is turned away rather than copied
    // short or long.
    if (!image || pixels.size() != image->size) {
        image_free(image);
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(image->data);
    if (wide) {
        // The file stores 16-bit samples big-endian; textures take them in host order.
        for (size_t i = 0; i + 1 < pixels.size(); i += 2) {
            const uint16_t sample = uint16_t(pixels[i] << 8 | pixels[i + 1]);
            std::memcpy(out + i, &sample, 2);
        }
    } else {
        std::memcpy(out, pixels.data(), pixels.size());
    }
    // A palette image counts as having alpha even without transparency; 16-bit RGB gains an opaque
    // alpha channel but does not count.
    image->has_alpha = type == LCT_GREY_ALPHA || type == LCT_RGBA || type == LCT_PALETTE;
    return image;
}

}  // namespace gfx::detail

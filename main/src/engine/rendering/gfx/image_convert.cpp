/*
 * Converts a whole container between colour formats by reading each texel into four floats and
 * writing them in the target format. The new container has the same extents, layers, faces and mip
 * count, so texels sit in the same order in both and one linear walk covers every level and face.
 * Depth formats on either side, and unknown formats, are refused.
 */
#include <algorithm>
#include <cstring>

#include "engine/rendering/gfx/image.h"
#include "engine/rendering/gfx/image_decoders.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx {

namespace {

// Missing channels stay at 0 and missing alpha at 1, so RGB read as RGBA is opaque. An 8-bit 128
// reads as 128/255 ≈ 0.502. Kinds not listed are read as one 32-bit float per channel.
void read_texel(const FormatInfo& info, const uint8_t* texel, float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    for (uint8_t c = 0; c < info.channels; ++c) {
        switch (info.kind) {
            case ChannelKind::Unorm8: out[c] = texel[c] / 255.0f; break;
            case ChannelKind::Unorm16: {
                uint16_t v;
                std::memcpy(&v, texel + 2 * c, 2);
                out[c] = v / 65535.0f;
                break;
            }
            case ChannelKind::Half: {
                uint16_t v;
                std::memcpy(&v, texel + 2 * c, 2);
                out[c] = half_to_float(v);
                break;
            }
            default: std::memcpy(&out[c], texel + 4 * c, 4); break;
        }
    }
}

void write_texel(const FormatInfo& info, const float in[4], uint8_t* texel) {
    for (uint8_t c = 0; c < info.channels; ++c) {
        // The clamp is used only by the normalised kinds, so half and float targets keep values
        // above 1.
        const float clamped = std::min(std::max(in[c], 0.0f), 1.0f);
        switch (info.kind) {
            // Adding 0.5 rounds to nearest: 0.502 * 255 + 0.5 ≈ 128.5 truncates to 128.
            case ChannelKind::Unorm8: texel[c] = uint8_t(clamped * 255.0f + 0.5f); break;
            case ChannelKind::Unorm16: {
                const uint16_t v = uint16_t(clamped * 65535.0f + 0.5f);
                std::memcpy(texel + 2 * c, &v, 2);
                break;
            }
            case ChannelKind::Half: {
                const uint16_t v = float_to_half(in[c]);
                std::memcpy(texel + 2 * c, &v, 2);
                break;
            }
            default: std::memcpy(texel + 4 * c, &in[c], 4); break;
        }
    }
}

// A null format counts as not colour.
bool is_colour(const FormatInfo* info) {
    return info && info->kind != ChannelKind::Depth24 && info->kind != ChannelKind::DepthFloat;
}

}  // namespace

ImageContainer* image_convert(AllocatorI* allocator, const ImageContainer& source, TextureFormat::Enum target) {
    const FormatInfo* from = format_info(source.format);
    const FormatInfo* to = format_info(target);
    if (!is_colour(from) || !is_colour(to)) return nullptr;
    ImageContainer* image = detail::make_image(allocator, target, source.width, source.height, source.depth,
                                               source.num_layers, source.cube_map, source.num_mips);
    if (!image) return nullptr;
    // Every level and face keeps its place, so one walk over the texels converts them all.
    const uint64_t texels = uint64_t(source.size) / from->bytes_per_pixel;
    const auto* in = static_cast<const uint8_t*>(source.data);
    auto* out = static_cast<uint8_t*>(image->data);
    float value[4];
    // The destination bound stops the walk at the end of the new buffer if the two byte counts do
    // not match texel for texel.
    for (uint64_t i = 0; i < texels && (i + 1) * to->bytes_per_pixel <= image->size; ++i) {
        read_texel(*from, in + i * from->bytes_per_pixel, value);
        write_texel(*to, value, out + i * to->bytes_per_pixel);
    }
    // Copied from the source, not derived from the target, so RGB converted to RGBA keeps
    // has_alpha false.
    image->has_alpha = source.has_alpha;
    return image;
}

}  // namespace gfx

/*
 * Describes each TextureFormat through one table indexed from TextureFormat::R8: its channel
 * layout, pixel size and GL ES upload triple. format_info indexes the table directly and
 * format_from_gl searches it. The mip helpers size chains from the table's bytes_per_pixel. Half
 * and single precision values are converted by hand at the bit level.
 */
#include "engine/rendering/gfx/texture_format.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace gfx {

namespace {

// Sized formats of the 16-bit normalised extension, present on the GL ES drivers we run on.
constexpr uint32_t k_gl_r16 = 0x822A;
constexpr uint32_t k_gl_rg16 = 0x822C;
constexpr uint32_t k_gl_rgba16 = 0x805B;

// Rows must follow the TextureFormat order from R8 on, since format_info indexes by enum value;
// the static_assert below checks only the row count.
const FormatInfo k_formats[] = {
    {TextureFormat::R8, "R8", 1, ChannelKind::Unorm8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {TextureFormat::RG8, "RG8", 2, ChannelKind::Unorm8, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {TextureFormat::RGB8, "RGB8", 3, ChannelKind::Unorm8, 3, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {TextureFormat::R16, "R16", 1, ChannelKind::Unorm16, 2, k_gl_r16, GL_RED, GL_UNSIGNED_SHORT},
    {TextureFormat::RG16, "RG16", 2, ChannelKind::Unorm16, 4, k_gl_rg16, GL_RG, GL_UNSIGNED_SHORT},
    {TextureFormat::RGBA16, "RGBA16", 4, ChannelKind::Unorm16, 8, k_gl_rgba16, GL_RGBA, GL_UNSIGNED_SHORT},
    {TextureFormat::R16F, "R16F", 1, ChannelKind::Half, 2, GL_R16F, GL_RED, GL_HALF_FLOAT},
    {TextureFormat::RG16F, "RG16F", 2, ChannelKind::Half, 4, GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {TextureFormat::RGBA16F, "RGBA16F", 4, ChannelKind::Half, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {TextureFormat::R32F, "R32F", 1, ChannelKind::Float, 4, GL_R32F, GL_RED, GL_FLOAT},
    {TextureFormat::RG32F, "RG32F", 2, ChannelKind::Float, 8, GL_RG32F, GL_RG, GL_FLOAT},
    {TextureFormat::RGBA8, "RGBA8", 4, ChannelKind::Unorm8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {TextureFormat::RGBA32F, "RGBA32F", 4, ChannelKind::Float, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {TextureFormat::D24, "D24", 1, ChannelKind::Depth24, 4, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {TextureFormat::D32, "D32", 1, ChannelKind::DepthFloat, 4, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
};

constexpr uint32_t k_first = TextureFormat::R8;
static_assert(sizeof(k_formats) / sizeof(k_formats[0]) == TextureFormat::Count - k_first, "one row per format");

}  // namespace

const FormatInfo* format_info(uint32_t format) {
    if (format < k_first || format >= TextureFormat::Count) return nullptr;
    return &k_formats[format - k_first];
}

const FormatInfo* format_from_gl(uint32_t internal_format, uint32_t format, uint32_t type) {
    for (const FormatInfo& info : k_formats) {
        // A sized internal format names one row, and the first match is returned.
        if (info.gl_internal == internal_format) return &info;
    }
    // Unsized internal formats name the layout through the format and type.
    for (const FormatInfo& info : k_formats) {
        // Reached only for an unsized internal format, which GL ES repeats as the format; the row
        // is then chosen by format and type, so GL_RGBA with GL_UNSIGNED_BYTE gives RGBA8 and with
        // GL_HALF_FLOAT gives RGBA16F.
        if (internal_format == format && info.gl_format == format && info.gl_type == type) return &info;
    }
    return nullptr;
}

bool is_depth_format(uint32_t format) {
    const FormatInfo* info = format_info(format);
    return info && (info->kind == ChannelKind::Depth24 || info->kind == ChannelKind::DepthFloat);
}

// Counts halvings of the largest side down to 1; for example, 300×200×1 goes 300, 150, 75, 37, 18,
// 9, 4, 2, 1, giving 9 levels. A largest side of 0 or 1 gives 1.
uint8_t full_mip_count(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t largest = width > height ? width : height;
    if (depth > largest) largest = depth;
    uint8_t count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

uint64_t texture_data_size(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t sides, uint32_t mips) {
    // Sums the levels of one side, with each dimension halved and clamped at 1; an RGBA8 4×4×1
    // texture with 3 levels has 64 + 16 + 4 = 84 bytes per side, and 504 for 6 sides.
    uint64_t side = 0;
    for (uint32_t level = 0; level < mips; ++level) {
        side += uint64_t(mip_extent(width, level)) * mip_extent(height, level) * mip_extent(depth, level) *
                info.bytes_per_pixel;
    }
    return side * sides;
}

float half_to_float(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    // An all-ones exponent is infinity or NaN, and the mantissa is widened in place.
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent != 0) {
        // Adding 112 moves the half bias of 15 to the float bias of 127.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal: shift the mantissa up until its leading one becomes the implicit bit.
        exponent = 113;
        // For example, a mantissa of 1 shifts ten times, leaving exponent 103, which is the value
        // 2^-24.
        while (!(mantissa & 0x400)) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint16_t float_to_half(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    // Rebiases from 127 to 15, kept signed so that values too small for a normal half test at or
    // below zero.
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    // NaN keeps a set mantissa bit so that it does not turn into infinity.
    if (((bits >> 23) & 0xFF) == 0xFF) return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    // Too large for half, so the result is infinity.
    if (exponent >= 0x1F) return uint16_t(sign | 0x7C00);
    if (exponent <= 0) {
        // Below the smallest half subnormal, so the value flushes to signed zero.
        if (exponent < -10) return sign;
        mantissa |= 0x800000;
        // The implicit bit is restored, and the 24-bit mantissa is shifted so the result counts
        // units of 2^-24; at exponent 0 the shift is 14.
        const uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1) ++half;  // round half up
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000) ++half;  // round half up; a carry into the exponent is still correct
    return uint16_t(sign | half);
}

}  // namespace gfx

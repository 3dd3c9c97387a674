// What each texture format is in memory and on GL ES 3, and the sizes of mip chains. Shared by
// the image reader (which yields and converts formats) and the device (which uploads them).
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/gfx_types.h"

namespace gfx {

enum class ChannelKind : uint8_t { Unorm8, Unorm16, Half, Float, Depth24, DepthFloat };

struct FormatInfo {
    TextureFormat::Enum format;
    const char* name;
    uint8_t channels;  // 1 to 4, read as R, G, B, A
    ChannelKind kind;
    uint8_t bytes_per_pixel;
    uint32_t gl_internal;
    uint32_t gl_format;
    uint32_t gl_type;
};

// Null for a value that is not one of the formats the layer knows.
const FormatInfo* format_info(uint32_t format);
// The format GL ES calls by this sized internal format, or by this unsized format and type.
const FormatInfo* format_from_gl(uint32_t internal_format, uint32_t format, uint32_t type);
bool is_depth_format(uint32_t format);

// Levels of a full mip chain down to 1×1×1.
uint8_t full_mip_count(uint32_t width, uint32_t height, uint32_t depth);
inline uint32_t mip_extent(uint32_t extent, uint32_t level) {
    uint32_t value = extent >> level;
    return value ? value : 1;
}
// Bytes of `sides` faces each holding `mips` tightly packed levels, face after face. 64-bit so
// that sizes read from a file can be checked before anything is allocated.
uint64_t texture_data_size(const FormatInfo& info, uint32_t width, uint32_t height, uint32_t depth,
                           uint32_t sides, uint32_t mips);

// IEEE half-precision values as the 16F formats store them.
float half_to_float(uint16_t half);
uint16_t float_to_half(float value);

}  // namespace gfx

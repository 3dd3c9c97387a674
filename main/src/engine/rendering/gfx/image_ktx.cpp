/*
 * Decodes uncompressed KTX version 1 files into an ImageContainer; each file holds a single 2D
 * image or a six-face cube map, with any number of mip levels. The 64-byte header is copied
 * straight over KtxHeader and must already be in host byte order. Every level's size is totalled
 * and checked against the input before make_image allocates. The copy loop then rechecks each
 * level's recorded size, drops the row padding and places the faces one after another. Any
 * mismatch frees the container and gives null.
 */
#include <cstring>

#include "engine/rendering/gfx/image_decoders.h"
#include "engine/rendering/gfx/texture_format.h"

namespace gfx::detail {

namespace {

constexpr uint8_t k_identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
constexpr uint32_t k_same_endian = 0x04030201;
// 12 bytes of identifier followed by the 13 u32 fields of KtxHeader.
constexpr uint32_t k_header_size = 64;

struct KtxHeader {
    uint32_t endianness, gl_type, gl_type_size, gl_format, gl_internal_format, gl_base_internal_format;
    uint32_t width, height, depth, array_elements, faces, mip_levels, key_value_bytes;
};

uint32_t align4(uint32_t value) { return (value + 3u) & ~3u; }

}  // namespace

bool is_ktx(const uint8_t* data, uint32_t size) {
    return size >= sizeof(k_identifier) && std::memcmp(data, k_identifier, sizeof(k_identifier)) == 0;
}

// Uncompressed 2D images and cube maps with their mip levels, as environment maps are shipped.
// Levels and faces come in the file level by level; the container holds them face by face.
ImageContainer* decode_ktx(AllocatorI* allocator, const uint8_t* data, uint32_t size) {
    if (size < k_header_size) return nullptr;
    KtxHeader header;
    std::memcpy(&header, data + sizeof(k_identifier), sizeof(header));
    // A file in the other byte order fails this check; it is not byte-swapped.
    if (header.endianness != k_same_endian || header.gl_type == 0) return nullptr;  // compressed data
    if (header.depth > 1 || header.array_elements > 0 || (header.faces != 1 && header.faces != 6)) return nullptr;
    if (header.height == 0) return nullptr;  // one-dimensional
    const FormatInfo* info = format_from_gl(header.gl_internal_format, header.gl_format, header.gl_type);
    if (!info || is_depth_format(info->format)) return nullptr;
    if (header.faces == 6 && header.width != header.height) return nullptr;
    // A level count of 0 is read as a single level.
    const uint32_t mips = header.mip_levels ? header.mip_levels : 1;
    if (mips > full_mip_count(header.width, header.height, 1)) return nullptr;
    // Compared against what is left after the header; size is at least 64 here, so the unsigned
    // subtraction cannot wrap.
    if (header.key_value_bytes > size - k_header_size) return nullptr;

    // All levels must be in the file before anything is allocated for them.
    uint64_t needed = uint64_t(k_header_size) + header.key_value_bytes;
    for (uint32_t level = 0; level < mips; ++level) {
        const uint64_t face = uint64_t(align4(mip_extent(header.width, level) * info->bytes_per_pixel)) *
                              mip_extent(header.height, level);
        // Each level is a 4-byte size followed by every face padded to 4 bytes; for example, a
        // 256×256 RGBA8 cube level adds 4 + 6×262144 bytes.
        needed += 4 + header.faces * ((face + 3) & ~uint64_t(3));
    }
    if (needed > size || !acceptable_extent(header.width, header.height)) return nullptr;

    ImageContainer* image = make_image(allocator, info->format, header.width, header.height, 1, 1,
                                       header.faces == 6, uint8_t(mips));
    if (!image) return nullptr;
    auto* out = static_cast<uint8_t*>(image->data);
    uint64_t offset = uint64_t(k_header_size) + header.key_value_bytes;
    // Where each face's chain begins in the container, advanced level by level.
    const uint64_t face_bytes = image->size / header.faces;
    uint64_t level_start = 0;
    for (uint32_t level = 0; level < mips; ++level) {
        const uint32_t w = mip_extent(header.width, level);
        const uint32_t h = mip_extent(header.height, level);
        // An RGB8 row of width 3 is 9 bytes and is padded to 12 in the file.
        const uint32_t row = w * info->bytes_per_pixel;
        const uint32_t padded_row = align4(row);  // rows are stored 4-byte aligned
        const uint64_t face_size = uint64_t(padded_row) * h;
        if (offset + 4 > size) break;
        uint32_t image_size;
        std::memcpy(&image_size, data + offset, 4);
        offset += 4;
        // The recorded size covers one face, so it must equal exactly one padded face.
        if (image_size != face_size) break;
        bool complete = true;
        for (uint32_t face = 0; face < header.faces && complete; ++face) {
            if (offset + face_size > size) {
                complete = false;
                break;
            }
            uint8_t* target = out + face * face_bytes + level_start;
            for (uint32_t y = 0; y < h; ++y) std::memcpy(target + uint64_t(y) * row, data + offset + uint64_t(y) * padded_row, row);
            offset += align4(uint32_t(face_size));
        }
        if (!complete) break;
        // Container levels are tightly packed, so the next level starts row×h bytes further on,
        // not at the padded size.
        level_start += uint64_t(row) * h;
        // Only the last level returns the image; every break above falls through to the free.
        if (level + 1 == mips) {
            image->has_alpha = info->channels == 4 || info->channels == 2;
            return image;
        }
    }
    image_free(image);
    return nullptr;
}

}  // namespace gfx::detail

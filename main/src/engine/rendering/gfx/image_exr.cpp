/*
 * Decodes single-part, scanline OpenEXR images from memory into a one-level 2D container. The
 * version is parsed first so that multipart, tiled and non-image files are turned away. The header
 * is parsed next, and its requested pixel types are set before the image load so that tinyexr
 * converts every channel to one sample width. The loaded channel planes are then interleaved by
 * name into the R, G, B, A slots of a 1-, 2- or 4-channel half or float texture. ExrRecords ties
 * the tinyexr allocations to scope, so every early return frees them.
 */
#include <tinyexr.h>

#include <cstring>
#include <string>

#include "engine/rendering/gfx/image_decoders.h"

namespace gfx::detail {

namespace {

// Frees the tinyexr records however the decode ends. A failed header parse leaves parts of the
// header allocated; a failed image load frees what it made itself.
struct ExrRecords {
    EXRHeader header;
    EXRImage image;
    // Set only after a successful load, so the destructor never frees an image that tinyexr did
    // not fill.
    bool image_loaded = false;
    ExrRecords() {
        InitEXRHeader(&header);
        InitEXRImage(&image);
    }
    ~ExrRecords() {
        if (image_loaded) FreeEXRImage(&image);
        FreeEXRHeader(&header);
    }
};

void drop_error(const char* error) {
    if (error) FreeEXRErrorMessage(error);
}

// Output channel (0 R, 1 G, 2 B, 3 A) of a named EXR channel; a lone unnamed-colour channel is red.
int channel_slot(const char* name, int channels) {
    if (std::strcmp(name, "R") == 0) return 0;
    if (std::strcmp(name, "G") == 0) return 1;
    if (std::strcmp(name, "B") == 0) return 2;
    if (std::strcmp(name, "A") == 0) return 3;
    // Any other name is dropped unless it is the only channel; in a two-channel file a channel
    // named "Y" gets -1 and is skipped.
    return channels == 1 ? 0 : -1;
}

}  // namespace

bool is_exr(const uint8_t* data, uint32_t size) {
    return size >= 4 && data[0] == 0x76 && data[1] == 0x2F && data[2] == 0x31 && data[3] == 0x01;
}

ImageContainer* decode_exr(AllocatorI* allocator, const uint8_t* data, uint32_t size) {
    EXRVersion version;
    if (ParseEXRVersionFromMemory(&version, data, size) != TINYEXR_SUCCESS || version.multipart || version.tiled ||
        version.non_image) {
        return nullptr;
    }
    ExrRecords records;
    const char* error = nullptr;
    if (ParseEXRHeaderFromMemory(&records.header, &version, data, size, &error) != TINYEXR_SUCCESS) {
        drop_error(error);
        return nullptr;
    }
    EXRHeader& header = records.header;
    // The data window is inclusive and may start anywhere, so 0..1919 gives 1920; 64-bit
    // arithmetic keeps a window spanning the whole int range from overflowing.
    const int64_t width = int64_t(header.data_window.max_x) - header.data_window.min_x + 1;
    const int64_t height = int64_t(header.data_window.max_y) - header.data_window.min_y + 1;
    if (width <= 0 || height <= 0 || !acceptable_extent(uint64_t(width), uint64_t(height)) || header.num_channels < 1)
        return nullptr;

    // All-half images stay half; anything holding a float or integer channel becomes 32-bit float.
    bool all_half = true;
    for (int c = 0; c < header.num_channels; ++c) all_half = all_half && header.pixel_types[c] == TINYEXR_PIXELTYPE_HALF;
    for (int c = 0; c < header.num_channels; ++c) {
        // Must be set before LoadEXRImageFromMemory, which converts each channel to the requested
        // type as it reads.
        header.requested_pixel_types[c] = all_half ? TINYEXR_PIXELTYPE_HALF : TINYEXR_PIXELTYPE_FLOAT;
    }
    if (LoadEXRImageFromMemory(&records.image, &header, data, size, &error) != TINYEXR_SUCCESS) {
        drop_error(error);
        return nullptr;
    }
    records.image_loaded = true;
    const EXRImage& exr = records.image;
    // The container is sized from the header window, so a loaded image of any other size is turned
    // away before the planes are copied.
    if (!exr.images || exr.width != width || exr.height != height) return nullptr;

    // Three or more channels become four, so an RGB file gets an alpha slot that the fill below
    // sets to 1; channels past four are dropped.
    const int channels = header.num_channels == 1 ? 1 : header.num_channels == 2 ? 2 : 4;
    TextureFormat::Enum format;
    if (all_half) {
        format = channels == 1 ? TextureFormat::R16F : channels == 2 ? TextureFormat::RG16F : TextureFormat::RGBA16F;
    } else {
        format = channels == 1 ? TextureFormat::R32F : channels == 2 ? TextureFormat::RG32F : TextureFormat::RGBA32F;
    }
    ImageContainer* image = make_image(allocator, format, uint32_t(width), uint32_t(height), 1, 1, false, 1);
    if (!image) return nullptr;
    const size_t sample = all_half ? 2 : 4;
    const size_t pixels = size_t(width) * size_t(height);
    auto* out = static_cast<uint8_t*>(image->data);
    // Unnamed slots start as 0 and a missing alpha as 1.
    const uint16_t half_one = 0x3C00;
    const float float_one = 1.0f;
    std::memset(out, 0, image->size);
    if (channels == 4) {
        // Each sample is 2 or 4 bytes wide, and alpha is element 3 of each pixel.
        for (size_t i = 0; i < pixels; ++i) std::memcpy(out + (i * 4 + 3) * sample, all_half ? static_cast<const void*>(&half_one) : &float_one, sample);
    }
    bool has_alpha = false;
    for (int c = 0; c < header.num_channels; ++c) {
        int slot = channel_slot(header.channels[c].name, header.num_channels);
        if (channels == 2 && slot == 3) slot = 1;  // luminance-alpha pairs keep alpha in the second slot
        if (slot < 0 || slot >= channels) continue;
        // In a two-channel image, a filled second slot counts as alpha whether it came from "A" or
        // "G".
        has_alpha = has_alpha || slot == 3 || (channels == 2 && slot == 1);
        const uint8_t* plane = exr.images[c];
        for (size_t i = 0; i < pixels; ++i) {
            // Each plane holds width×height samples of one channel in row order; they are
            // scattered to every `channels`-th sample of the output.
            std::memcpy(out + (i * size_t(channels) + size_t(slot)) * sample, plane + i * sample, sample);
        }
    }
    image->has_alpha = has_alpha;
    return image;
}

}  // namespace gfx::detail

/*
 * Loads image files into decoded containers and device textures, and maps GL filter pairs to
 * sampler flags. A container's bytes reach the device by reference: image_memory ties the
 * container to the device memory and release_image_container frees it when the device calls back,
 * so once create has run the caller must not free it.
 */
#include "engine/rendering/resource-manager/texture_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/log.h"
#include "engine/rendering/resource-manager/texture_create_info.h"

namespace ae {

namespace {

// The one allocator every image decoded here is parsed with.
gfx::DefaultAllocator s_allocator;

}  // namespace

gfx::ImageContainer* load_image_container(const char* path) {
    if (!path) return nullptr;
    // Opened at the end, so tellg gives the file size before seeking back to read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "can't find %s\n", path);
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "empty file %s\n", path);
        return nullptr;
    }
    // The reader takes 32-bit sizes; no image it accepts comes near that.
    if (uint64_t(size) > UINT32_MAX) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    const gfx::TextureFormat::Enum target =
        std::strstr(path, ".hdr") ? gfx::TextureFormat::RGBA8 : gfx::TextureFormat::Count;
    return gfx::image_parse(&s_allocator, bytes.data(), uint32_t(bytes.size()), target);
}

// The first argument, the data pointer, is ignored; only the container passed as user is freed.
void release_image_container(void*, void* user) { gfx::image_free(static_cast<gfx::ImageContainer*>(user)); }

uint32_t gl_filters_to_sampler_flags(uint32_t min_filter, uint32_t mag_filter) {
    constexpr uint32_t k_nearest = 0x2600, k_linear = 0x2601;
    uint32_t flags = 0;
    switch (min_filter) {
        case k_nearest:
            flags = gfx::SAMPLER_MIN_POINT;
            break;
        case k_linear:
            flags = gfx::SAMPLER_MIN_ANISOTROPIC;
            break;
        case 0x2700:  // nearest, nearest mip
        case 0x2702:  // nearest, linear mip
            flags = gfx::SAMPLER_MIN_POINT | gfx::SAMPLER_MIP_POINT;
            break;
        case 0x2701:  // linear, nearest mip
        case 0x2703:  // linear, linear mip
            flags = gfx::SAMPLER_MIN_ANISOTROPIC | gfx::SAMPLER_MIP_POINT;
            break;
        default:
            break;
    }
    // Any magnification filter other than nearest gives anisotropic. Example: min 0x2701 with mag
    // 0x2600 gives SAMPLER_MIN_ANISOTROPIC | SAMPLER_MIP_POINT | SAMPLER_MAG_POINT; an unlisted
    // min filter adds no min or mip bits.
    return flags | (mag_filter == k_nearest ? gfx::SAMPLER_MAG_POINT : gfx::SAMPLER_MAG_ANISOTROPIC);
}

const gfx::Memory* image_memory(gfx::ImageContainer* image) {
    return gfx::make_ref(image->data, image->size, release_image_container, image);
}

gfx::TextureHandle load_texture_file(const std::string& path, uint32_t& width, uint32_t& height) {
    gfx::ImageContainer* image = load_image_container(path.c_str());
    if (!image) return gfx::TextureHandle{};
    // Width and height are written only when the file decodes; on failure they keep the caller's
    // values.
    width = image->width;
    height = image->height;
    // Clamped in U and V: a frame's edges must not bleed into the opposite side.
    return TextureCreateInfo::from_image(image, 0x0000000A).create();
}

}  // namespace ae

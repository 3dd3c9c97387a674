/*
 * Uploads one video frame into an existing texture that the resource system finds under the base
 * name plus "_video_texture". The frame's bytes per pixel pick the GPU format. A frame with an
 * unknown pixel size, or with a side outside 1..k_max_image_extent, is refused with a log line.
 * When the frame's size differs from the texture's, the GPU texture is made again at the frame's
 * size, keeping the texture's sampler flags, and then the whole frame is written. A missing or
 * dead texture makes the call do nothing; no texture is created for it.
 */
#include <cstdint>
#include <string>

#include "engine/log/log.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"

namespace ae {

namespace {

// Count stands for "no format": for example, 2 bytes per pixel maps to Count, and the caller
// refuses the frame.
gfx::TextureFormat::Enum video_format(uint32_t bytes_per_pixel) {
    switch (bytes_per_pixel) {
        case 1:
            return gfx::TextureFormat::R8;
        case 3:
            return gfx::TextureFormat::RGB8;
        case 4:
            return gfx::TextureFormat::RGBA8;
        default:
            return gfx::TextureFormat::Count;
    }
}

}  // namespace

void update_video_texture(uint32_t width, uint32_t height, const uint8_t* pixels, const char* base_name,
                          uint32_t bytes_per_pixel) {
    NyxaResourceSystem* resources = NyxaResourceSystem::get_instance();
    if (!resources || !pixels || !base_name) return;
    // For example, base name "intro" looks up "intro_video_texture".
    const std::string name = std::string(base_name) + "_video_texture";
    GpuTextureRef texture = resources->find_texture(name.c_str());
    if (!is_live(texture)) return;
    const gfx::TextureFormat::Enum format = video_format(bytes_per_pixel);
    if (format == gfx::TextureFormat::Count || width == 0 || height == 0 || width > gfx::k_max_image_extent ||
        height > gfx::k_max_image_extent) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "video frame %s refused: %ux%u at %u bytes per pixel (1..%u pixels a side, 1, 3 or 4 bytes)\n",
               name.c_str(), width, height, bytes_per_pixel, gfx::k_max_image_extent);
        return;
    }
    // The whole texture is written from the frame, so it must be the frame's size exactly: a larger
    // texture would keep stale texels beside the frame, a smaller one be overrun.
    if (texture->width != width || texture->height != height) {
        // The old handle is destroyed before the new one replaces it. The new texture's width and
        // height are recorded whether or not creation succeeded.
        gfx::destroy(texture->handle);
        texture->handle = gfx::create_texture_2d(uint16_t(width), uint16_t(height), false, 1, format,
                                                 texture->sampler_flags);
        texture->width = width;
        texture->height = height;
        // With no valid handle the frame is dropped and nothing is written.
        if (!gfx::is_valid(texture->handle)) return;
    }
    // The pixels are read as tightly packed rows with no padding; for example, 640 x 360 at 3
    // bytes gives 691200 bytes.
    const uint32_t size = width * height * bytes_per_pixel;
    gfx::update_texture_2d(texture->handle, 0, 0, 0, 0, uint16_t(width), uint16_t(height), gfx::copy(pixels, size));
}

}  // namespace ae

// A render-device texture of the renderer and the counted reference its holders share (the
// resource system's tables, materials, components). The last holder destroys the texture.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/rendering/gfx/gfx.h"

namespace ae {

struct GpuTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    // Sampler flags given when the texture was loaded from a file or from pixels (0 otherwise).
    uint32_t sampler_flags = 0;
    gfx::TextureHandle handle;

    GpuTexture(uint32_t width, uint32_t height, uint32_t sampler_flags, gfx::TextureHandle handle)
        : width(width), height(height), sampler_flags(sampler_flags), handle(handle) {}
    ~GpuTexture() { gfx::destroy(handle); }
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
};

// Counted atomically: references cross between the IO thread, producers of shared textures and
// the render thread.
using GpuTextureRef = std::shared_ptr<GpuTexture>;

// A reference to a texture the device still holds; a dead one points at no texture.
inline bool is_live(const GpuTextureRef& texture) { return texture && gfx::is_valid(texture->handle); }

}  // namespace ae

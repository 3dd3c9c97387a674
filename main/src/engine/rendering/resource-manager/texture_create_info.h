// The description of a render-device texture to make.
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/gfx/image.h"

namespace ae {

struct TextureCreateInfo {
    enum Kind : uint8_t { Texture2D = 0, Texture3D = 1, TextureCube = 2 };

    uint8_t kind = Texture2D;  // anything above 1 is a cube
    gfx::TextureFormat::Enum format = gfx::TextureFormat::RGBA8;
    uint16_t width = 0;  // a cube's size
    uint16_t height = 0;
    uint16_t depth = 0;
    bool has_mips = false;
    uint8_t layers = 1;
    uint32_t flags = 0;  // texture and sampler flags
    // Initial contents, handed to the device by `create` (or given back when it is not called).
    const gfx::Memory* memory = nullptr;

    // Makes the texture; no table is touched. The memory goes to the device either way.
    gfx::TextureHandle create() const;
    // A decoded file's texture: its kind, format, size, layers and mips, its bytes handed over by
    // reference (the container is freed once the device is done with them).
    static TextureCreateInfo from_image(gfx::ImageContainer* image, uint32_t flags);
};

}  // namespace ae

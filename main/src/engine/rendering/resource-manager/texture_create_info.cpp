/*
 * Turns a texture description into a render-device texture, and fills that description from a
 * decoded image.
 */
#include "engine/rendering/resource-manager/texture_create_info.h"

#include "engine/rendering/resource-manager/texture_files.h"

namespace ae {

gfx::TextureHandle TextureCreateInfo::create() const {
    // Any kind other than 0 or 1 takes the cube case; 3D textures take depth but no layer count,
    // and cubes take only width as their size.
    switch (kind) {
        case Texture2D:
            return gfx::create_texture_2d(width, height, has_mips, layers, format, flags, memory);
        case Texture3D:
            return gfx::create_texture_3d(width, height, depth, has_mips, format, flags, memory);
        default:
            return gfx::create_texture_cube(width, has_mips, layers, format, flags, memory);
    }
}

TextureCreateInfo TextureCreateInfo::from_image(gfx::ImageContainer* image, uint32_t flags) {
    TextureCreateInfo info;
    // An image only ever gives a 2D or cube description; depth is copied but read by create only
    // for kind 3D.
    info.kind = image->cube_map ? TextureCube : Texture2D;
    info.format = image->format;
    info.width = uint16_t(image->width);
    info.height = uint16_t(image->height);
    info.depth = uint16_t(image->depth);
    info.layers = uint8_t(image->num_layers);
    info.has_mips = image->num_mips > 1;
    info.flags = flags;
    info.memory = image_memory(image);
    return info;
}

}  // namespace ae

#include "engine/rendering/resource-manager/texture_create_info.h"

namespace ae {

gfx::TextureHandle TextureCreateInfo::create() const {
    switch (kind) {
        case Texture2D:
            return gfx::create_texture_2d(width, height, has_mips, layers, format, flags, memory);
        case Texture3D:
            return gfx::create_texture_3d(width, height, depth, has_mips, format, flags, memory);
        default:
            return gfx::create_texture_cube(width, has_mips, layers, format, flags, memory);
    }
}

}  // namespace ae

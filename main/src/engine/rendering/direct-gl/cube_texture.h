// A cube map from six image files named after one: sky.jpg reads sky_px.jpg ... sky_nz.jpg, and
// with mip levels sky_0_px.jpg ... down to the 1x1 level.
#pragma once

#include "engine/rendering/direct-gl/texture.h"

namespace ae {

class CubeTexture : public Texture {
public:
    // `mip_levels` non-zero: every level is read from its own files.
    CubeTexture(const std::string& path, uint16_t mip_levels);

    // Deletes the faces and loads them again.
    void reload() override;

    uint16_t get_mip_levels() const { return _mip_levels; }

private:
    void _load_faces();
};

}  // namespace ae

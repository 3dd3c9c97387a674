// The textures that hold no image file: a 2D name that its user fills, the external texture a
// video decoder writes into, and a depth texture for shadow maps. All are available from
// construction; a reload makes a fresh name of the same kind.
#pragma once

#include "engine/rendering/direct-gl/texture.h"

namespace ae {

class EmptyTexture : public Texture {
public:
    EmptyTexture();
    void reload() override;
};

class VideoTexture : public Texture {
public:
    VideoTexture();
    void reload() override;
};

class ShadowTexture : public Texture {
public:
    // The shadow map's size, 1 to 8192 texels a side; outside that range 1024 with a log line.
    ShadowTexture(int width = k_default_size, int height = k_default_size);
    // A fresh name with 1024 x 1024 depth storage.
    void reload() override;

    static constexpr int k_default_size = 1024;

private:
    void _make_storage(int width, int height);
};

}  // namespace ae

// A device frame buffer of one colour texture and, optionally, a depth texture, made again only
// when what it is asked for differs from what it holds. The scene renderer's main target, the
// colour pass, the bloom levels and the shadow map are render targets.
#pragma once

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/resource-manager/texture_create_info.h"

namespace ae {

class RenderTarget {
public:
    RenderTarget();
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Rebuilds the textures and the frame buffer (which owns them) unless both descriptions equal
    // the stored ones in every field but the memory; memory that is not used is given back.
    void create(const TextureCreateInfo& color, const TextureCreateInfo& depth, bool with_depth = true);
    // A frame buffer of the colour texture alone.
    void create_color_only(const TextureCreateInfo& color);
    void release();
    // The view draws into the target, over all of it.
    void bind_view(gfx::ViewId view) const;

    gfx::FrameBufferHandle get_frame_buffer() const { return _frame_buffer; }
    gfx::TextureHandle get_color() const { return _color; }
    gfx::TextureHandle get_depth() const { return _depth; }
    const TextureCreateInfo& get_color_info() const { return _color_info; }
    const TextureCreateInfo& get_depth_info() const { return _depth_info; }

    // Zero in every field but depth and layers, which are 1: what a new target holds.
    static TextureCreateInfo empty_info();
    // A 2D texture of one layer without mips.
    static TextureCreateInfo describe_2d(gfx::TextureFormat::Enum format, int width, int height, uint32_t flags);

private:
    gfx::FrameBufferHandle _frame_buffer;
    gfx::TextureHandle _color;
    gfx::TextureHandle _depth;
    TextureCreateInfo _color_info;
    TextureCreateInfo _depth_info;
};

}  // namespace ae

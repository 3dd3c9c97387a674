/*
 * RenderTarget keeps copies of the descriptions it last built from, with the memory pointer
 * cleared, so that create can compare a new request against them and skip rebuilding. When it
 * skips, or when depth is not wanted, the memory passed in is released instead of used. release
 * destroys the frame buffer and the textures and resets the handles, and the destructor calls it.
 * bind_view points a view at the frame buffer, sized from the stored colour description.
 */
#include "engine/rendering/render/render_target.h"

namespace ae {

namespace {

// Memory is not compared, so the same description carrying new pixel data counts as equal.
bool same_texture(const TextureCreateInfo& a, const TextureCreateInfo& b) {
    return a.kind == b.kind && a.format == b.format && a.width == b.width && a.height == b.height &&
           a.depth == b.depth && a.has_mips == b.has_mips && a.layers == b.layers && a.flags == b.flags;
}

// The description as kept: its memory went to the device.
TextureCreateInfo kept(TextureCreateInfo info) {
    // The stored copy holds no pointer to memory that has been handed to the device.
    info.memory = nullptr;
    return info;
}

}  // namespace

TextureCreateInfo RenderTarget::empty_info() {
    TextureCreateInfo info;
    // The format is set to 0 explicitly; zero in every field is what a new target is compared
    // against.
    info.format = gfx::TextureFormat::Enum(0);
    info.depth = 1;
    info.layers = 1;
    return info;
}

TextureCreateInfo RenderTarget::describe_2d(gfx::TextureFormat::Enum format, int width, int height, uint32_t flags) {
    TextureCreateInfo info = empty_info();
    info.kind = TextureCreateInfo::Texture2D;
    info.format = format;
    info.width = uint16_t(width);
    info.height = uint16_t(height);
    info.has_mips = false;
    info.flags = flags;
    return info;
}

RenderTarget::RenderTarget() : _color_info(empty_info()), _depth_info(empty_info()) {}

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::create(const TextureCreateInfo& color, const TextureCreateInfo& depth, bool with_depth) {
    // A new target holds empty_info for both textures, so a request equal to empty_info builds
    // nothing.
    if (same_texture(color, _color_info) && same_texture(depth, _depth_info)) {
        gfx::release(color.memory);
        gfx::release(depth.memory);
        return;
    }
    release();
    _color_info = kept(color);
    _depth_info = kept(depth);
    // The colour texture is built by its description's own create, while depth is always built as
    // a 2D texture from its fields.
    _color = color.create();
    if (with_depth) {
        _depth = gfx::create_texture_2d(depth.width, depth.height, depth.has_mips, depth.layers, depth.format,
                                        depth.flags, depth.memory);
        const gfx::TextureHandle attachments[2] = {_color, _depth};
        // The final argument true is what the comment in release relies on: the frame buffer owns
        // both textures.
        _frame_buffer = gfx::create_frame_buffer(2, attachments, true);
    } else {
        gfx::release(depth.memory);
        _frame_buffer = gfx::create_frame_buffer(1, &_color, true);
    }
}

void RenderTarget::create_color_only(const TextureCreateInfo& color) { create(color, empty_info(), false); }

void RenderTarget::release() {
    // The frame buffer owns both textures; destroying a texture it took already does nothing.
    gfx::destroy(_frame_buffer);
    gfx::destroy(_color);
    gfx::destroy(_depth);
    _frame_buffer = gfx::FrameBufferHandle();
    _color = gfx::TextureHandle();
    _depth = gfx::TextureHandle();
}

void RenderTarget::bind_view(gfx::ViewId view) const {
    gfx::set_view_frame_buffer(view, _frame_buffer);
    // The rectangle always comes from the colour texture's size.
    gfx::set_view_rect(view, 0, 0, _color_info.width, _color_info.height);
}

}  // namespace ae

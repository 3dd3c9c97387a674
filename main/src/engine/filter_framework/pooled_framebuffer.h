// The per-draw framebuffer of the outputs, caches and read-backs: fetched from the render
// context's pool around one texture and handed back right after.
#pragma once

namespace ae {

class FramebufferObject;
class TextureObject;

// A pooled framebuffer with `texture` attached, bound, with the viewport at the texture's size.
FramebufferObject* fetch_pooled_framebuffer(TextureObject* texture);
// Binds the default framebuffer and returns `framebuffer` to the pool.
void return_pooled_framebuffer(FramebufferObject* framebuffer);

}  // namespace ae

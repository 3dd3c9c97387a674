// The pools of the four pooled kinds, as a context owns them.
#pragma once

#include "engine/gl_objects/framebuffer_object.h"
#include "engine/gl_objects/object_cacher.h"
#include "engine/gl_objects/pixel_info.h"
#include "engine/gl_objects/renderbuffer_object.h"
#include "engine/gl_objects/texture_object.h"

namespace ae {

using FramebufferPool = ObjectCacher<FramebufferObject, FramebufferObject::Attributes>;
using TexturePool = ObjectCacher<TextureObject, TextureObject::Attributes>;
using RenderbufferPool = ObjectCacher<RenderbufferObject, RenderbufferObject::Attributes>;
using PixelPool = ObjectCacher<PixelInfo, PixelInfo::Attributes>;

// One context's pools; null where the context has none (not set up, or torn down).
struct RenderPools {
    FramebufferPool* framebuffers = nullptr;
    TexturePool* textures = nullptr;
    RenderbufferPool* renderbuffers = nullptr;
    PixelPool* pixels = nullptr;
};

}  // namespace ae

// The engine's settings message: one Cap'n Proto message whose root holds the render settings
// (shadows, text) that scenes write and the renderer reads. The engine context owns it.
#pragma once

#include <memory>

namespace capnp {
class MallocMessageBuilder;
}

namespace ae {

// A message of 1024 words in its first segment whose root is an empty setting-manager record, so
// every setting reads as its default until written.
std::unique_ptr<capnp::MallocMessageBuilder> make_render_settings_message();

}  // namespace ae

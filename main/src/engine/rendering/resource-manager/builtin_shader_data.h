// The built-in shader database, packed at build time from main/src/engine/rendering/shaders and
// compiled into the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ae {

struct BuiltinShaderData {
    const uint8_t* data;
    size_t size;
};

BuiltinShaderData builtin_shader_data();

}  // namespace ae

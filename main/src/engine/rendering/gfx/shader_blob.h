// Compiled shader blobs: a tag ('V','S','H',5 or 'F','S','H',5), a u32 interface hash that a
// vertex and fragment shader must share, the uniform list, then the GLSL ES 3.00 text and a 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct ShaderBlobUniform {
    std::string name;
    uint8_t type;
    uint8_t num;
    uint16_t reg_index;
    uint16_t reg_count;
};

struct ShaderBlob {
    bool vertex;
    uint32_t hash;
    std::vector<ShaderBlobUniform> uniforms;
    std::string code;
};

// Reads a blob; false with the reason in `error` when the tag, version or a length is wrong.
bool parse_shader_blob(const uint8_t* data, uint32_t size, ShaderBlob& blob, std::string& error);

}  // namespace gfx

// The shader database file: a tag, four counts, then the compiled shaders, the programs with their
// define groups, the uniforms and the samplers, all integers u32 little-endian, names as raw bytes
// without a terminating zero, no padding. The build's packer writes it and the engine reads it,
// through the same records, so the two cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ae {

struct ShaderDatabaseFile {
    // Bytes of one compiled shader, inside the parsed input (or the writer's caller's buffer).
    struct Shader {
        const uint8_t* data;
        uint32_t size;
    };
    struct Group {
        std::string name;
        std::vector<std::string> defines;
    };
    struct Program {
        std::string name;
        uint32_t first;
        std::vector<Group> groups;
    };
    struct Uniform {
        std::string name;
        uint32_t type;
        uint32_t count;
    };
    struct Sampler {
        std::string name;
        uint32_t stage;
    };

    uint32_t tag = 0;
    std::vector<Shader> shaders;
    std::vector<Program> programs;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
};

// The tag the built-in database carries; the reader does not depend on it.
constexpr uint32_t k_shader_database_tag = 0xFEDC0001u;
// Names are kept by readers in 2048-byte buffers with their terminating zero.
constexpr uint32_t k_max_shader_database_name = 2047;
// Shader sizes are kept in 16 bits.
constexpr uint32_t k_max_database_shader_size = 0xFFFF;
// Shader indices are 16 bits.
constexpr uint32_t k_max_database_shaders = 0xFFFF;

// Variants of a program: the product of its group sizes (1 without groups, 0 with an empty one),
// saturated at UINT32_MAX.
uint32_t count_variants(const ShaderDatabaseFile::Program& program);

// Checks the whole input before anything is kept: every count against the bytes left, every name
// and shader against its limit, every program's shader pairs inside the shader list, nothing after
// the last record. On success `file` refers into `data` for the shader bytes; on failure `file` is
// left empty and `error` says what is wrong.
bool parse_shader_database(const uint8_t* data, size_t size, ShaderDatabaseFile& file, std::string& error);

// The bytes of `file` in the format above.
std::vector<uint8_t> write_shader_database(const ShaderDatabaseFile& file);

}  // namespace ae

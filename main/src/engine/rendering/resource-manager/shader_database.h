// A shader database: compiled shaders, the programs built from them in define variants, and the
// uniforms and samplers those programs use, all found by hashed name. Shaders and programs are made
// on the first request for a variant; uniforms and samplers when the database is read or filled.
//
// One database may be filled on the IO thread (a case load) while the render thread draws from
// it, so every call takes the database's own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/rendering/gfx/gfx.h"
#include "engine/resource/hashed_name.h"

namespace ae {

// A material's choice per define group: group name → define name.
using ShaderDefineChoices = std::unordered_map<HashedName, HashedName>;

struct ShaderVariant {
    HashedName program;
    int32_t variant = -1;  // -1: no such program
};

struct ShaderUniform {
    gfx::UniformHandle handle;  // invalid when absent
    gfx::UniformType::Enum type = gfx::UniformType::Vec4;
    uint16_t count = 0;
};

class ShaderDatabase {
public:
    // The value find_sampler gives for a sampler the database does not hold.
    static constexpr uint32_t k_no_sampler = 0xFFFF;

    ShaderDatabase() = default;
    // Destroys every program and uniform it made and every shader no program took; frees the
    // bytes of shaders never made.
    ~ShaderDatabase();
    ShaderDatabase(const ShaderDatabase&) = delete;
    ShaderDatabase& operator=(const ShaderDatabase&) = delete;

    // Fills the database from a file of the engine's resource folder, or from the built-in data.
    // A file that cannot be opened leaves it empty without a message; a file that is cut short or
    // inconsistent leaves it empty with one log line. False when nothing was read.
    bool read_file(const char* name);
    bool read_builtin();
    // The same from bytes in memory; `source` names them in the log line.
    bool read_memory(const uint8_t* data, size_t size, const char* source);

    // The program of the variant that `choices` select, made on first use (also a failed
    // creation is not retried); the invalid handle for an unknown program or variant.
    gfx::ProgramHandle get_program(const HashedName& program, const ShaderDefineChoices& choices);
    // The variant number of the choices: mixed radix over the groups, the last varying fastest; a
    // group without a choice, or a choice not among its defines, counts as its first define.
    ShaderVariant select_variant(const HashedName& program, const ShaderDefineChoices& choices) const;
    // The shader indices (vertex, fragment) of a selected variant; both 0xFFFF when it has none.
    std::pair<uint16_t, uint16_t> get_shader_pair(const ShaderVariant& selected) const;
    ShaderUniform find_uniform(const HashedName& name) const;
    // Texture stage shifted left 16, OR the sampler uniform's handle; k_no_sampler when absent
    // (callers test the low 16 bits).
    uint32_t find_sampler(const HashedName& name) const;
    bool has_programs() const;

    // A case's own program: both files loaded as compiled shaders and linked at once; the handle
    // joins the program of that name (made without define groups when new), so a second program
    // of one name is kept but lookups give the first. False when the program was not made.
    bool add_program_from_files(const char* name, const char* vertex_file, const char* fragment_file);
    // `count` elements, 1..65535 (0 reads as 1).
    bool add_uniform(const char* name, gfx::UniformType::Enum type, uint16_t count);
    bool add_sampler(const char* name, uint16_t stage);
    // Destroys the programs, uniforms and samplers of the tables and empties them; the shader list
    // stays.
    void clear_tables();

private:
    struct Shader {
        std::unique_ptr<uint8_t[]> data;  // until handed to the render device
        uint16_t size = 0;
        gfx::ShaderHandle handle;
        bool taken = false;  // a program owns it; the device destroys it with that program
    };
    struct Group {
        HashedName name;
        std::vector<HashedName> defines;
    };
    struct Program {
        std::vector<Group> groups;
        std::vector<gfx::ProgramHandle> handles;
        std::vector<uint16_t> shader_pairs;  // vertex, fragment per variant
        std::vector<bool> created;
    };

    ShaderVariant select_locked(const HashedName& program, const ShaderDefineChoices& choices) const;
    gfx::ShaderHandle make_shader(uint16_t index);
    void destroy_tables();

    mutable std::mutex _mutex;
    std::vector<Shader> _shaders;
    std::unordered_map<HashedName, Program> _programs;
    std::unordered_map<HashedName, ShaderUniform> _uniforms;
    std::unordered_map<HashedName, uint32_t> _samplers;
};

// Held by the resource system's table and by the render system's slots; the last holder destroys
// the database. Counted atomically: holders live on the IO and the render thread.
using ShaderDatabaseRef = std::shared_ptr<ShaderDatabase>;

// A compiled shader from a file of the case (resolved against its resource folder); the invalid
// handle, without a message, when the file cannot be read.
gfx::ShaderHandle load_shader_file(const char* name);

}  // namespace ae

// Feeds arbitrary bytes to the shader database reader, without a render device. A file it admits
// must keep every program's shader pairs inside the shader list and write back to exactly the
// bytes read; the sanitizers report any read outside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/rendering/resource-manager/shader_database_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ae::ShaderDatabaseFile file;
    std::string error;
    if (!ae::parse_shader_database(data, size, file, error)) {
        if (error.empty() || !file.shaders.empty() || !file.programs.empty()) std::abort();
        return 0;
    }
    for (const ae::ShaderDatabaseFile::Program& program : file.programs) {
        if (uint64_t(program.first) + 2 * uint64_t(ae::count_variants(program)) > file.shaders.size()) std::abort();
        if (program.name.size() > ae::k_max_shader_database_name) std::abort();
    }
    for (const ae::ShaderDatabaseFile::Shader& shader : file.shaders) {
        if (shader.size > ae::k_max_database_shader_size || shader.data < data || shader.data + shader.size > data + size) {
            std::abort();
        }
    }
    const std::vector<uint8_t> written = ae::write_shader_database(file);
    if (written.size() != size || (size && std::memcmp(written.data(), data, size) != 0)) std::abort();
    return 0;
}

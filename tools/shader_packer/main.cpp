// shader_packer <manifest> <source folder> <database file> <C++ file>
// Writes the database file and a C++ source that compiles the same bytes into the library as
// ae::builtin_shader_data(). Outputs are rewritten only when their bytes change, so an unchanged
// database does not rebuild the library. Any error fails the build with one line on stderr.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shader_packer.h"

namespace {

bool write_if_changed(const std::string& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == bytes) return true;
    }
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

// Octal escapes of three digits each, so that no escape can run into the next character.
std::string cpp_source(const std::vector<uint8_t>& bytes) {
    std::string out =
        "// Written by tools/shader_packer from main/src/engine/rendering/shaders; do not edit.\n"
        "#include \"engine/rendering/resource-manager/builtin_shader_data.h\"\n\n"
        "namespace ae {\n\nnamespace {\nconst char k_data[] =\n";
    char escape[8];
    for (size_t i = 0; i < bytes.size(); i += 64) {
        out += "    \"";
        for (size_t j = i; j < bytes.size() && j < i + 64; ++j) {
            std::snprintf(escape, sizeof(escape), "\\%03o", bytes[j]);
            out += escape;
        }
        out += "\"\n";
    }
    if (bytes.empty()) out += "    \"\"\n";
    out += ";\n}  // namespace\n\nBuiltinShaderData builtin_shader_data() {\n"
           "    return {reinterpret_cast<const uint8_t*>(k_data), " +
           std::to_string(bytes.size()) + "};\n}\n\n}  // namespace ae\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: shader_packer <manifest> <source folder> <database file> <C++ file>\n");
        return 2;
    }
    std::vector<uint8_t> database;
    std::string error;
    if (!packer::pack_database(argv[1], argv[2], database, error)) {
        std::fprintf(stderr, "shader_packer: %s\n", error.c_str());
        return 1;
    }
    if (!write_if_changed(argv[3], std::string(database.begin(), database.end())) ||
        !write_if_changed(argv[4], cpp_source(database))) {
        std::fprintf(stderr, "shader_packer: cannot write %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    return 0;
}

// GLSL ES 3.00 sources of the built-in programs: include expansion, the text a variant is compiled
// from, and the interface between a program's two stages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/rendering/resource-manager/shader_database_format.h"

namespace packer {

// The whole file as it is; false when it cannot be read.
bool read_text(const std::string& path, std::string& text);

// The text of `dir`/`name` with every line `#include "file.glsl"` replaced by that file's text of
// the same folder, expanded in turn; a file already included is left out the second time.
bool load_source(const std::string& dir, const std::string& name, std::string& text, std::string& error);

// What every shader of a variant starts with: the version line, one number per define name of the
// database (NYXA_DISABLED 0, NYXA_ENABLED 1, the others from 2 in order of first appearance), then
// each group of the program set to the variant's choice.
class VariantPrelude {
public:
    explicit VariantPrelude(const ae::ShaderDatabaseFile& database);
    std::string text(const ae::ShaderDatabaseFile::Program& program, uint32_t variant) const;

private:
    std::string _numbers;
};

// Global `in` or `out` declarations of a shader as name → type (array sizes kept with the type).
// Read from the text as written: declarations under #if count whatever the defines say, so a
// program's two stages must guard a varying alike.
std::map<std::string, std::string> interface_declarations(const std::string& text, const std::string& storage);

}  // namespace packer

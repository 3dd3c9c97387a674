// The manifest of a shader database (programs.json beside the sources): the programs in file order
// with their first shader index, variant count and define groups, the uniform table and the sampler
// table. The first indices and variant counts are stated so that a manifest edit that would move
// another program's shaders fails the build instead of silently renumbering them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/rendering/resource-manager/shader_database_format.h"

namespace packer {

// Reads and checks a manifest into the records of the database it describes; the shader list gets
// its final length with empty entries, which the packer fills.
bool read_manifest(const std::string& json, ae::ShaderDatabaseFile& database, std::string& error);

}  // namespace packer

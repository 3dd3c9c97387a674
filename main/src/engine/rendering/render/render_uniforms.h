// The built-in shader database as the renderer's passes reach it: uniforms and samplers looked up
// by fixed names whose hashes are made once, so a draw does no hashing. An unknown name is
// skipped quietly, as the device skips an invalid handle.
#pragma once

#include <cstdint>

#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/resource-manager/shader_database.h"
#include "engine/resource/hashed_name.h"

namespace ae {

// Null until the render system has loaded it.
ShaderDatabaseRef main_shader_database();
// Up to `num` elements under the database's uniform of that name.
void upload_uniform(const ShaderDatabase& db, const HashedName& name, const void* data, uint16_t num = 1);
// The texture on the stage of the database's sampler of that name, with the texture's own flags.
void bind_sampler(const ShaderDatabase& db, const HashedName& name, gfx::TextureHandle texture);
// The program of that name without defines; invalid when unknown.
gfx::ProgramHandle find_program(ShaderDatabase& db, const HashedName& name);

}  // namespace ae

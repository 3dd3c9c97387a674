// Lua 5.1 runs precompiled chunks without verifying them, and a crafted one reads and writes
// memory at will. Cases are downloaded content, so every chunk that a script or the engine loads
// goes through here and must be source text.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace ae {

// The error a refused precompiled chunk leaves on the stack.
extern const char* const kBinaryChunkRefused;

// lua_load for source text only: a chunk whose first byte is the precompiled signature is not
// loaded; the call returns LUA_ERRSYNTAX with kBinaryChunkRefused on the stack and logs it.
int load_text(lua_State* state, lua_Reader reader, void* data, const char* name);
// luaL_loadbuffer for source text only.
int load_text_buffer(lua_State* state, const char* text, size_t size, const char* name);

// Replaces loadstring and load of the base library with text-only ones.
void install_text_only_loaders(lua_State* state);

}  // namespace ae

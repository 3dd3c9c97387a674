// The binding runtime leaves its own machinery within a script's reach: a `tolua` table that
// casts objects to other types and hands the engine's objects to the collector, and class tables
// that are the very metatables of engine objects, holding their collectors and accessor tables.
// A downloaded case could free engine memory by hand or confuse types with them.
#pragma once

struct lua_State;

namespace ae {

// Run once the binding modules are open: the `tolua` table keeps only what reads an object
// (its type name, whether it is null); every metatable of an engine type is hidden from
// getmetatable, and neither objects nor class tables give out the metamethods and accessor tables
// whose names start with "__" or "."; class tables cannot be changed by scripts.
void seal_engine_types(lua_State* state);

}  // namespace ae

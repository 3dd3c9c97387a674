// Conversions between script tables and the engine's key-value payloads.
#pragma once

struct lua_State;

namespace ae {

class MapData;
class ArrayData;
class BorrowedObjects;

// Pushes a new table with the map's values (vec2 and pointer entries are left out). Vectors and
// matrices are lent through `lent` when one is given (user objects that refer to the map's own
// memory and are cut off when the lender's call is over); without one they are Lua-owned copies,
// since nothing then bounds how long the script keeps them.
void mapdata_to_lua_table(lua_State* state, const MapData* data, BorrowedObjects* lent = nullptr);
// Pushes a new table whose keys are the element indices 0, 1, ...
void arraydata_to_lua_table(lua_State* state, const ArrayData* data, BorrowedObjects* lent = nullptr);
// A new map (owned by the caller) from the table at `index`; null when the value is not a table.
MapData* lua_table_to_mapdata(lua_State* state, int index);

// True when the state's registry holds the metatable of the named binding type (logs otherwise).
bool lua_user_type_registered(lua_State* state, const char* type_name);

}  // namespace ae

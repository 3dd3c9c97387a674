// Userdata that scripts hold for engine objects, as the binding runtime makes them: a box with
// the object's address, one per address and class (its "tolua_ubox" tables), collected through
// its "tolua_gc" table when Lua owns the object. The engine sometimes has to cut a userdata off
// its object (a script deleted it, or it was only lent for one call), and a reference into an
// object (a matrix column read as a field) must neither outlive it nor let it be collected.
#pragma once

struct lua_State;

namespace ae {

// Cuts the userdata at `index` off its object: no longer collected by Lua, no longer handed out
// again for that address, holding null from now on; references read from its fields are cut
// off too.
void detach_userdata(lua_State* state, int index);

// Cuts off the userdata that the state holds for `object` as the registered type `type`, if it
// holds one: for an engine object about to be deleted while scripts may still keep it.
void detach_object_userdata(lua_State* state, void* object, const char* type);

// Cuts off the field references read from the userdata at `index`: all of them, or only those
// that refer to `field` when it is given (the owner is about to free that one part).
void detach_field_references(lua_State* state, int index, const void* field = nullptr);

// Pushes `field`, a part of the object in the userdata at `owner_index`, as the registered type
// `type`; the owner stays alive while the pushed reference does.
void push_field_reference(lua_State* state, int owner_index, void* field, const char* type);

}  // namespace ae

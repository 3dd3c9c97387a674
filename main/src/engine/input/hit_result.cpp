#include "engine/input/hit_result.h"

#include <tolua++.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ae {

namespace {

// NaN ranks with infinity, so that the order stays a strict weak one whatever the distances.
float sort_key(float distance) { return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance; }

void push_node(lua_State* state, ARNode* node) {
    const int top = lua_gettop(state);
    tolua_pushusertype(state, node, "ae::ARNode");
    // The binding runtime pushes nothing for a type the state never registered.
    if (lua_gettop(state) == top) lua_pushnil(state);
}

}  // namespace

void HitResult::sort_by_distance() {
    std::sort(entries.begin(), entries.end(),
              [](const HitEntry& a, const HitEntry& b) { return sort_key(a.distance) < sort_key(b.distance); });
}

const HitEntry* HitResult::get_hit(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(index)];
}

void push_hit_result_to_lua(std::unique_ptr<HitResult> result, lua_State* state) {
    if (!result || !state) return;
    lua_newtable(state);
    lua_pushstring(state, result->type.c_str());
    lua_setfield(state, -2, "type");
    lua_newtable(state);
    for (int i = 0; i < result->count; ++i) {
        const HitEntry* entry = result->get_hit(i);
        if (!entry) continue;
        lua_pushinteger(state, i);
        lua_newtable(state);
        push_node(state, entry->node);
        lua_setfield(state, -2, "node");
        lua_pushnumber(state, entry->distance);
        lua_setfield(state, -2, "distance");
        lua_settable(state, -3);
    }
    lua_setfield(state, -2, "result");
}

}  // namespace ae

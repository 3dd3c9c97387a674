#include "engine/base/luavm/text_chunks.h"

#include "engine/log/log.h"

namespace ae {

const char* const kBinaryChunkRefused = "binary chunks are not accepted";

namespace {

// Hands on the pieces of another reader and stops at once when the first piece opens with the
// precompiled signature; the parser then sees an empty chunk, which the load replaces by the
// refusal.
struct TextOnlyReader {
    lua_Reader reader;
    void* data;
    bool started = false;
    bool binary = false;
};

const char* read_text_only(lua_State* state, void* ud, size_t* size) {
    auto* text = static_cast<TextOnlyReader*>(ud);
    *size = 0;
    if (text->binary) return nullptr;
    const char* piece = text->reader(state, text->data, size);
    if (!piece || *size == 0 || text->started) return piece;
    text->started = true;
    if (piece[0] != LUA_SIGNATURE[0]) return piece;
    text->binary = true;
    *size = 0;
    return nullptr;
}

struct Buffer {
    const char* text;
    size_t size;
};

const char* read_buffer(lua_State*, void* ud, size_t* size) {
    auto* buffer = static_cast<Buffer*>(ud);
    *size = buffer->size;
    buffer->size = 0;
    return *size ? buffer->text : nullptr;
}

// load's reader: the pieces come from the script function at stack index 1, each kept at index 3
// (above the chunk name) while the parser reads it.
const char* read_from_function(lua_State* state, void*, size_t* size) {
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
    lua_replace(state, 3);
    return lua_tolstring(state, 3, size);
}

// Both give the chunk, or nil and the error, as the stock functions do.
int finish_load(lua_State* state, int status) {
    if (status == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int text_loadstring(lua_State* state) {
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    return finish_load(state, load_text_buffer(state, text, size, name));
}

int text_load(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 3);
    return finish_load(state, load_text(state, read_from_function, nullptr, name));
}

}  // namespace

int load_text(lua_State* state, lua_Reader reader, void* data, const char* name) {
    TextOnlyReader text{reader, data};
    int status = lua_load(state, read_text_only, &text, name);
    if (!text.binary) return status;
    lua_pop(state, 1);
    AE_LOG(LEVEL_ERROR, MODULE_LUA, "%s: %s\n", name ? name : "?", kBinaryChunkRefused);
    lua_pushstring(state, kBinaryChunkRefused);
    return LUA_ERRSYNTAX;
}

int load_text_buffer(lua_State* state, const char* text, size_t size, const char* name) {
    Buffer buffer{text, size};
    return load_text(state, read_buffer, &buffer, name);
}

void install_text_only_loaders(lua_State* state) {
    lua_register(state, "loadstring", text_loadstring);
    lua_register(state, "load", text_load);
}

}  // namespace ae

#include "engine/base/luavm/script_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lua.hpp>

#include "engine/base/luavm/text_chunks.h"
#include "engine/log/log.h"

namespace ae {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderKey = "ae_script_folder";

bool starts_inside(const fs::path& path, const fs::path& folder) {
    auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folder_end == folder.end() && path_at != path.end();
}

std::string script_folder(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kFolderKey);
    std::string folder = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
    lua_pop(state, 1);
    return folder;
}

// Leaves the chunk for `path` (resolved inside the state's folder) on the stack, or an error.
int load_script_file(lua_State* state, const char* path) {
    std::string resolved;
    if (!resolve_inside_folder(script_folder(state), path, resolved)) {
        lua_pushfstring(state, "cannot open %s", path);
        return LUA_ERRFILE;
    }
    return load_text_file(state, resolved);
}

int confined_loadfile(lua_State* state) {
    if (load_script_file(state, luaL_checkstring(state, 1)) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int confined_dofile(lua_State* state) {
    if (load_script_file(state, luaL_checkstring(state, 1)) != 0) lua_error(state);
    int base = lua_gettop(state) - 1;
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - base;
}

// require's searcher of Lua files: each template of package.path, with '?' standing for the
// module name (dots as folders), tried inside the state's folder. Pushes the chunk, or the list of
// files tried; false when the found file does not load, with the error pushed. It raises no Lua
// error itself, which would skip the destructors of its strings.
bool find_folder_module(lua_State* state, const char* name) {
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(state, -1, LUA_LOADLIBNAME);
    lua_getfield(state, -1, "path");
    const char* templates = lua_tostring(state, -1);
    if (!templates) {
        lua_pushstring(state, "'package.path' must be a string");
        return false;
    }
    std::string module_path = name;
    for (char& c : module_path) c = c == '.' ? '/' : c;
    std::string folder = script_folder(state);
    std::string tried;
    std::stringstream list(templates);
    std::string candidate;
    while (std::getline(list, candidate, ';')) {
        if (candidate.empty()) continue;
        for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + module_path.size())) {
            candidate.replace(at, 1, module_path);
        }
        std::string resolved;
        if (!resolve_inside_folder(folder, candidate, resolved)) {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        if (load_text_file(state, resolved) == 0) return true;
        lua_pushfstring(state, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                        lua_tostring(state, -1));
        return false;
    }
    lua_pushstring(state, tried.c_str());
    return true;
}

int search_folder_module(lua_State* state) {
    if (!find_folder_module(state, luaL_checkstring(state, 1))) return lua_error(state);
    return 1;
}

}  // namespace

void set_script_folder(lua_State* state, const std::string& folder) {
    lua_pushstring(state, folder.c_str());
    lua_setfield(state, LUA_REGISTRYINDEX, kFolderKey);
}

bool resolve_inside_folder(const std::string& folder, const std::string& path, std::string& resolved) {
    std::error_code error;
    fs::path root = fs::absolute(folder, error).lexically_normal();
    // A folder given with a trailing slash would otherwise end in an empty part that no path inside matches.
    if (!root.has_filename()) root = root.parent_path();
    const fs::path wanted = (root / path).lexically_normal();
    fs::path real_root = fs::canonical(root, error);
    if (folder.empty() || error || !starts_inside(wanted, root)) {
        AE_LOG(LEVEL_ERROR, MODULE_LUA, "refused to load '%s': outside the script folder\n", path.c_str());
        return false;
    }
    fs::path real = fs::canonical(wanted, error);
    if (error) return false;
    if (!starts_inside(real, real_root)) {
        AE_LOG(LEVEL_ERROR, MODULE_LUA, "refused to load '%s': it leads outside the script folder\n", path.c_str());
        return false;
    }
    resolved = real.string();
    return fs::is_regular_file(real, error);
}

int load_text_file(lua_State* state, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        lua_pushfstring(state, "cannot open %s", path.c_str());
        return LUA_ERRFILE;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The skipped line keeps its line break, so line numbers in errors stay right; a precompiled
    // chunk behind it (which Lua's own loader would run) meets the refusal.
    if (!text.empty() && text[0] == '#') text.erase(0, std::min(text.find('\n'), text.size()));
    if (text.size() > 1 && text[0] == '\n' && text[1] == LUA_SIGNATURE[0]) text.erase(0, 1);
    const std::string name = "@" + path;
    return load_text_buffer(state, text.data(), text.size(), name.c_str());
}

void install_confined_file_loaders(lua_State* state) {
    lua_register(state, "loadfile", confined_loadfile);
    lua_register(state, "dofile", confined_dofile);
    lua_getglobal(state, LUA_LOADLIBNAME);
    lua_getfield(state, -1, "loaders");
    lua_pushcfunction(state, search_folder_module);
    lua_rawseti(state, -2, 2);
    lua_pop(state, 2);
}

}  // namespace ae

// Scripts load Lua files only from their VM's own folder: the case folder for a case VM, the
// template folder for a template VM. Downloaded content must not run or read whatever Lua files
// the device holds.
#pragma once

#include <string>

struct lua_State;

namespace ae {

// The folder whose files the state's scripts may load; until one is set every file load of a
// script is refused.
void set_script_folder(lua_State* state, const std::string& folder);

// `path`, relative to `folder` or absolute, as the real path of an existing file inside `folder`
// (symbolic links followed). False for a path outside it, with a log line, and for a missing file.
bool resolve_inside_folder(const std::string& folder, const std::string& path, std::string& resolved);

// Loads the file as a source-text chunk named after its path (a first line starting with '#' is
// skipped, as Lua's own file loader does); leaves the chunk or the error on the stack.
int load_text_file(lua_State* state, const std::string& path);

// Replaces loadfile, dofile and require's search of Lua files with ones that look only inside the
// state's folder; package.path is resolved against it.
void install_confined_file_loaders(lua_State* state);

}  // namespace ae

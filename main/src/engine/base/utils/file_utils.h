// Path helpers ("/" separates directories) and whole-file reads.
#pragma once

#include <cstddef>
#include <string>

namespace ae {

struct ParsedFilePath {
    std::string directory;  // with its trailing "/", or empty
    std::string base_name;
    std::string extension;  // without the dot, or empty
};

// name: after the last "/"; directory: up to and including it. Without "/": name = path.
void split_file_path(const std::string& path, std::string& name, std::string& directory);
// Split at the last "."; without one: base = name, extension empty.
void split_file_extension(const std::string& file_name, std::string& base, std::string& extension);
ParsedFilePath parse_file_path(const std::string& path);
// Up to and including the last "/"; a path without "/" is returned whole.
void get_file_directory(const std::string& path, std::string& directory);
void strip_file_directory(std::string& path);
std::string get_file_name_after_backslash(const std::string& path);
// Inserts suffix before the last character of text found in delimiters ("a.b.png", "_mid", "."
// gives "a.b_mid.png"); unchanged when there is none.
std::string insert_before_extension(const std::string& text, const std::string& suffix, const std::string& delimiters);

// The whole file; empty when it cannot be opened.
void read_file_to_string(const char* path, std::string& text);
// The whole file when it holds at most `max_bytes`; false, `text` empty, when it cannot be read or
// is larger (found without reading past the bound).
bool read_file_up_to(const char* path, size_t max_bytes, std::string& text);
bool file_exists(const std::string& path);

}  // namespace ae

/*
 * Splits paths at the last "/" and names at the last ".", chains the two in parse_file_path, and
 * reads files in 4096-byte stdio chunks; the bounded read stops at the first chunk that would pass
 * its limit.
 */
#include "engine/base/utils/file_utils.h"

#include <cstdio>

#include "engine/log/log.h"

namespace ae {

void split_file_path(const std::string& path, std::string& name, std::string& directory) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        name = path;
        directory.clear();
        return;
    }
    // For "a/b/c.png" the name is "c.png" and the directory "a/b/"; a path ending in "/" gives an
    // empty name.
    name = path.substr(slash + 1);
    directory = path.substr(0, slash + 1);
}

void split_file_extension(const std::string& file_name, std::string& base, std::string& extension) {
    const size_t dot = file_name.rfind('.');
    if (dot == std::string::npos) {
        base = file_name;
        extension.clear();
        return;
    }
    // Splitting at the last dot makes "x.tar.gz" give base "x.tar" and extension "gz", and ".rc"
    // an empty base.
    base = file_name.substr(0, dot);
    extension = file_name.substr(dot + 1);
}

ParsedFilePath parse_file_path(const std::string& path) {
    ParsedFilePath parsed;
    std::string name;
    // The directory is split off first, so a dot inside it ("v1.2/readme") is not taken for the
    // extension.
    split_file_path(path, name, parsed.directory);
    split_file_extension(name, parsed.base_name, parsed.extension);
    return parsed;
}

void get_file_directory(const std::string& path, std::string& directory) {
    const size_t slash = path.rfind('/');
    // Unlike split_file_path, a path without "/" is returned whole here rather than as an empty
    // directory.
    directory = slash == std::string::npos ? path : path.substr(0, slash + 1);
}

void strip_file_directory(std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
}

std::string get_file_name_after_backslash(const std::string& path) {
    const size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? path : path.substr(backslash + 1);
}

std::string insert_before_extension(const std::string& text, const std::string& suffix, const std::string& delimiters) {
    const size_t at = delimiters.empty() ? std::string::npos : text.find_last_of(delimiters);
    if (at == std::string::npos) return text;
    std::string result = text;
    result.insert(at, suffix);
    return result;
}

void read_file_to_string(const char* path, std::string& text) {
    text.clear();
    if (!path) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "error when read file %s.\n", "(null)");
        return;
    }
    FILE* file = std::fopen(path, "r");
    if (!file) return;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
    std::fclose(file);
}

bool read_file_up_to(const char* path, size_t max_bytes, std::string& text) {
    text.clear();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    char buffer[4096];
    size_t got = 0;
    bool within = true;
    while (within && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        // The room left never goes negative, since text never exceeds max_bytes; with max_bytes
        // 5000 a first 4096-byte chunk fits, then any second chunk over 904 bytes ends the loop.
        within = got <= max_bytes - text.size();
        if (within) text.append(buffer, got);
    }
    // A file of exactly max_bytes ends on a zero-byte read with within still true, so it counts as
    // read.
    const bool read = within && !std::ferror(file);
    std::fclose(file);
    if (!read) text.clear();
    return read;
}

bool file_exists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace ae

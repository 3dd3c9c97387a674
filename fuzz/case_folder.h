// The temporary case folder a fuzz target writes its inputs into, made on first use and kept for
// the process, and the writing of one file into it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <string>

namespace ae::fuzz {

inline const std::string& case_folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/ae-case-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made) + "/";
    }();
    return folder;
}

inline void write_case_file(const std::string& name, const void* data, size_t size) {
    if (FILE* file = std::fopen((case_folder() + name).c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace ae::fuzz

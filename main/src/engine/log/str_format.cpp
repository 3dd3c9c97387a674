/*
 * Formats in two passes: the first measures the text, the second writes it into a buffer of
 * exactly that size.
 */
#include "engine/log/str_format.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace ae {

std::string str_format(const char* fmt, ...) {
    if (!fmt) return {};
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The measuring pass uses up a va_list, so it runs on a copy and leaves `args` for the second
    // pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string result;
    // A zero length or an error gives "".
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        if (std::vsnprintf(buffer.data(), buffer.size(), fmt, args) == needed) result.assign(buffer.data(), needed);
    }
    va_end(args);
    return result;
}

}  // namespace ae

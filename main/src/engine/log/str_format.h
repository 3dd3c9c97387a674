#pragma once

#include <string>

namespace ae {

// printf-style formatting into a string of any length; a null format or a formatting error gives "".
std::string str_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ae

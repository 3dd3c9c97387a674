/*
 * Parses and splits the text of hand-written case files: each number helper zero-fills its output
 * and then reads comma-separated fields through one float parser that turns bad fields into 0, so
 * malformed input never fails a load.
 */
#include "engine/base/utils/string_utils.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ae {

std::vector<std::string> split_string(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Each delimiter ends a field, so "a,,b" split on ',' gives "a", "", "b", and the last field
    // is pushed after the loop even when it is empty.
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

std::string& trim(std::string& text) {
    auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t end = text.size();
    while (end > 0 && is_space(text[end - 1])) --end;
    text.erase(end);
    size_t start = 0;
    while (start < text.size() && is_space(text[start])) ++start;
    text.erase(0, start);
    return text;
}

bool equals_ignore_case(const char* a, const char* b) {
    if (!a || !b) return !a && !b;
    // Copies, because trim works in place; " Abc " and "abc" compare equal.
    std::string left(a), right(b);
    return strcasecmp(trim(left).c_str(), trim(right).c_str()) == 0;
}

uint32_t bkdr_hash(const char* text) {
    uint32_t hash = 0;
    // A null text stops the loop at once and hashes to 0.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) hash = hash * 131u + *p;
    return hash & 0x7FFFFFFFu;
}

namespace {

// A field that holds no number, or one out of the float range, reads as 0: case files are
// hand-written and a typo must not stop a case from loading.
float field_to_float(std::string field) {
    trim(field);
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(field.c_str(), &end);
    // Only a field with no leading number reads as 0: "2px" gives 2, since the text after the
    // number is not checked.
    if (end == field.c_str() || errno == ERANGE || !std::isfinite(value)) return 0.0f;
    return value;
}

}  // namespace

void string_to_float_array(const char* text, float* values, int count) {
    // Zero-filled first, so "1,2" with a count of 3 gives 1, 2, 0; fields beyond the count are not
    // read.
    for (int i = 0; i < count; ++i) values[i] = 0.0f;
    if (!text) return;
    std::istringstream stream(text);
    std::string field;
    for (int i = 0; i < count && std::getline(stream, field, ','); ++i) values[i] = field_to_float(field);
}

// atoi stops at the first ",", so it reads the first field by itself.
int string_to_int(const char* text) { return text ? std::atoi(text) : 0; }

float string_to_float(const char* text) {
    float value;
    string_to_float_array(text, &value, 1);
    return value;
}

ARVec2 string_to_vec2(const char* text) {
    float v[2];
    string_to_float_array(text, v, 2);
    return {v[0], v[1]};
}

ARVec3 string_to_vec3(const char* text) {
    float v[3];
    string_to_float_array(text, v, 3);
    return {v[0], v[1], v[2]};
}

ARVec4 string_to_vec4(const char* text) {
    float v[4];
    string_to_float_array(text, v, 4);
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace ae

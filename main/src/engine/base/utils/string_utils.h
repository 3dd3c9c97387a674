// Text helpers: splitting, trimming, case-blind comparison, the resource-path hash, and the
// comma-separated number lists that case files use for vectors (such as "0.5,1,0").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

// Empty fields are kept: "" gives one empty field and a trailing delimiter a trailing one.
std::vector<std::string> split_string(const std::string& text, char delimiter);
// Strips white space (as isspace sees it) from both ends, in place; returns the same text.
std::string& trim(std::string& text);
// Both null: true; one null: false; otherwise the trimmed texts compared without case.
bool equals_ignore_case(const char* a, const char* b);
// h = h * 131 + byte over the bytes, keeping the low 31 bits; "abc" gives 1677554.
uint32_t bkdr_hash(const char* text);

// Number lists: fields separated by ",", white space allowed around each; missing fields and
// fields that hold no number give 0, as does a null text.
int string_to_int(const char* text);
float string_to_float(const char* text);
ARVec2 string_to_vec2(const char* text);
ARVec3 string_to_vec3(const char* text);
ARVec4 string_to_vec4(const char* text);
// Writes up to `count` values; components without a field are set to 0.
void string_to_float_array(const char* text, float* values, int count);

}  // namespace ae

// How case JSON reads: object keys match without regard to case, an int is a number truncated
// toward zero (true counts as 1, every other kind as 0), a float is a number (0 otherwise), a flag
// is an int that is not 0, and a string is only taken from a JSON string. Vectors are strings of
// comma-separated numbers.
#pragma once

#include <string>

#include "engine/base/utils/cjson_fwd.h"

namespace ae::json {

const cJSON* member(const cJSON* object, const char* key);
// An object member, or null when absent or of another kind.
const cJSON* object_member(const cJSON* object, const char* key);
const cJSON* array_member(const cJSON* object, const char* key);

int as_int(const cJSON* item);
double as_double(const cJSON* item);
bool as_flag(const cJSON* item);
// The text of a JSON string, or null.
const char* as_string(const cJSON* item);

int read_int(const cJSON* object, const char* key, int fallback);
double read_double(const cJSON* object, const char* key, double fallback);
float read_float(const cJSON* object, const char* key, float fallback);
// A double kept finite in float: one beyond float's range would convert to infinity or worse.
float narrow_to_float(double value);
bool read_flag(const cJSON* object, const char* key, bool fallback);
// The string member, or `fallback` when it is missing or not a string.
std::string read_string(const cJSON* object, const char* key, const std::string& fallback = {});
const char* string_member(const cJSON* object, const char* key);

}  // namespace ae::json

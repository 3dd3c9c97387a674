/*
 * Typed reads of cJSON values. member only looks inside objects, so every reader accepts null or
 * non-object input. The read_* helpers return the fallback only for an absent key; a present key
 * of the wrong kind gets the as_* zero, e.g. read_int({"n": "5"}, "n", 7) gives 0.
 */
#include "engine/loader/json_values.h"

#include <cJSON.h>

#include <cmath>
#include <limits>

namespace ae::json {

const cJSON* member(const cJSON* object, const char* key) {
    return object && cJSON_IsObject(object) ? cJSON_GetObjectItem(object, key) : nullptr;
}

const cJSON* object_member(const cJSON* object, const char* key) {
    const cJSON* item = member(object, key);
    return cJSON_IsObject(item) ? item : nullptr;
}

const cJSON* array_member(const cJSON* object, const char* key) {
    const cJSON* item = member(object, key);
    return cJSON_IsArray(item) ? item : nullptr;
}

// Truncates toward zero, e.g. 3.9 gives 3 and -3.9 gives -3; 1e12 saturates to INT_MAX.
int as_int(const cJSON* item) {
    if (cJSON_IsTrue(item)) return 1;
    if (!cJSON_IsNumber(item)) return 0;
    // Out-of-range numbers saturate: a cast of them would be undefined.
    const double value = item->valuedouble;
    // NaN fails both bound comparisons below, so it must be caught first.
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(value);
}

// Unlike as_int, true is not a number here and reads as 0.0.
double as_double(const cJSON* item) { return cJSON_IsNumber(item) ? item->valuedouble : 0.0; }

bool as_flag(const cJSON* item) { return as_int(item) != 0; }

const char* as_string(const cJSON* item) { return cJSON_IsString(item) ? item->valuestring : nullptr; }

int read_int(const cJSON* object, const char* key, int fallback) {
    const cJSON* item = member(object, key);
    return item ? as_int(item) : fallback;
}

double read_double(const cJSON* object, const char* key, double fallback) {
    const cJSON* item = member(object, key);
    return item ? as_double(item) : fallback;
}

float read_float(const cJSON* object, const char* key, float fallback) {
    const cJSON* item = member(object, key);
    if (!item) return fallback;
    return narrow_to_float(as_double(item));
}

// Clamps to plus or minus FLT_MAX, e.g. 1e40 becomes about 3.4e38; infinities clamp too.
float narrow_to_float(double value) {
    const double limit = double(std::numeric_limits<float>::max());
    return float(value > limit ? limit : value < -limit ? -limit : value);
}

bool read_flag(const cJSON* object, const char* key, bool fallback) {
    const cJSON* item = member(object, key);
    return item ? as_flag(item) : fallback;
}

// Copies the text, so the result outlives the cJSON tree.
std::string read_string(const cJSON* object, const char* key, const std::string& fallback) {
    const char* text = string_member(object, key);
    return text ? std::string(text) : fallback;
}

const char* string_member(const cJSON* object, const char* key) { return as_string(member(object, key)); }

}  // namespace ae::json

/*
 * Parses the knead configuration JSON into per-type item lists and keeps the current result in a
 * slot. parse_knead_config reads the "face_knead_config" array, and each entry gives one parameter
 * name and a list of operations. KneadConfigSlot builds each new config outside the lock and swaps
 * a shared pointer to it under the mutex. Readers of current() therefore hold an unchanging
 * snapshot even while a load replaces it.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_config.h"

#include <cJSON.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/filter_framework/filter_manager.h"
#include "engine/log/log.h"

namespace ae {
namespace {

// A number cut toward zero; a value no int holds (or no number at all) reads as an index no mesh
// has, so that it is refused where it is used rather than cast out of range.
int read_int(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItem(object, key);
    // A missing or non-number key reads as 0.
    if (!cJSON_IsNumber(item)) return 0;
    // The value is truncated toward zero, so 3.9 becomes 3 and -2.7 becomes -2.
    const double value = std::trunc(item->valuedouble);
    // The bounds are exclusive and NaN fails both tests, so the int limits themselves and NaN all
    // come back as the int minimum.
    if (!(value > std::numeric_limits<int>::min() && value < std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

float read_float(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItem(object, key);
    // A missing ratio reads as 0.
    return cJSON_IsNumber(item) ? static_cast<float>(item->valuedouble) : 0.0f;
}

// An unknown name returns 0, the same as the first name in the table.
template <size_t N>
int index_of(const char* const (&names)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return 0;
}

// Reads one entry's operations into the lists; false (logged) on a fault.
bool read_entry(const cJSON* entry, KneadLists& lists) {
    const cJSON* name = cJSON_GetObjectItem(entry, "knead_name");
    if (!cJSON_IsString(name)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "knead name is null!!!!\n");
        return false;
    }
    const cJSON* list = cJSON_GetObjectItem(entry, "knead_list");
    // A missing or JSON-null list is a fault; any other non-array value just yields no operations.
    if (list == nullptr || cJSON_IsNull(list)) {
        AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "knead list is null!!!!\n");
        return false;
    }
    // Every operation of this entry is driven by one parameter; an unknown name falls onto
    // parameter 0.
    const int param_index = index_of(kShapeParamNames, name->valuestring);
    const cJSON* operation = nullptr;
    // A list that is not an array holds no operations.
    cJSON_ArrayForEach(operation, (cJSON_IsArray(list) ? list : nullptr)) {
        KneadItem item;
        item.origin_index = read_int(operation, "origin_index");
        item.target_index = read_int(operation, "target_index");
        item.distance_origin = read_int(operation, "distance_origin");
        item.distance_target = read_int(operation, "distance_target");
        item.line_right = read_int(operation, "line_right");
        item.line_left = read_int(operation, "line_left");
        item.line_max = read_int(operation, "line_max");
        item.ratio = read_float(operation, "ratio");
        item.param_index = param_index;
        const cJSON* type = cJSON_GetObjectItem(operation, "knead_type");
        if (!cJSON_IsString(type)) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "knead type is null!!!!\n");
            return false;
        }
        // An unknown type name falls onto type 0.
        item.type = index_of(kKneadTypeNames, type->valuestring);
        // One bad item refuses the whole configuration.
        if (!knead_item_in_mesh(item)) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "knead item of \"%s\" addresses a point outside 0..%d, configuration refused\n",
                   name->valuestring, kKneadPointCount - 1);
            return false;
        }
        // Items are appended to their type's list in file order.
        lists[item.type].push_back(item);
    }
    return true;
}

}  // namespace

KneadConfig parse_knead_config(const cJSON* root, const KneadLists& previous) {
    KneadConfig config;
    // A null root from a parse failure is treated as a missing key, so the previous lists carry
    // over.
    const cJSON* entries = root ? cJSON_GetObjectItem(root, "face_knead_config") : nullptr;
    if (entries == nullptr) {
        config.lists = previous;
        return config;
    }
    const cJSON* entry = nullptr;
    // A non-array value runs no entries, and neither does an empty array, so loaded is never set.
    cJSON_ArrayForEach(entry, (cJSON_IsArray(entries) ? entries : nullptr)) {
        // On a fault, the lists read so far come back with loaded set to false.
        if (!read_entry(entry, config.lists)) {
            config.loaded = false;
            return config;
        }
        // Set after each good entry, so loaded is true only once at least one entry has been read
        // and none has failed.
        config.loaded = true;
    }
    return config;
}

// Starts from a default config, so current() never returns null.
KneadConfigSlot::KneadConfigSlot() : _current(std::make_shared<const KneadConfig>()) {}

void KneadConfigSlot::load_string(const std::string& text) {
    // Empty text leaves the current config in place.
    if (text.empty()) return;
    cJSON* root = cJSON_Parse(text.c_str());
    const std::shared_ptr<const KneadConfig> previous = current();
    auto next = std::make_shared<const KneadConfig>(parse_knead_config(root, previous->lists));
    // The parsed items hold only numbers copied out of the tree, so the tree can be freed before
    // the swap.
    cJSON_Delete(root);
    // The lock covers only the swap; a reader still holding the old pointer keeps that config
    // alive.
    std::lock_guard<std::mutex> lock(_mutex);
    _current = std::move(next);
}

void KneadConfigSlot::load_file(const std::string& path) {
    if (path.empty()) return;
    // Text that reads as empty changes nothing, through the check in load_string.
    load_string(FilterManager::read_text_file(path));
}

std::shared_ptr<const KneadConfig> KneadConfigSlot::current() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Returns a copy of the pointer taken under the lock, so the caller shares ownership of the
    // snapshot.
    return _current;
}

}  // namespace ae

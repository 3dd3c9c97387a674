// Filter configuration files: JSON that applies default property values to reusable pipeline
// filters and lists the properties the platform may offer the user to adjust.
#include <cJSON.h>

#include <climits>
#include <fstream>

#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/base/utils/string_utils.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// cJSON's object lookup ignores ASCII case, which the files rely on ("filterlist" is accepted).
const cJSON* member(const cJSON* object, const char* name) { return cJSON_GetObjectItem(object, name); }

// Null stands for a member that is absent, not a string, or has no text, and the callers treat
// that as missing.
const char* string_member(const cJSON* object, const char* name) {
    const cJSON* item = member(object, name);
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : nullptr;
}

// A missing or non-numeric member reads as 0, so an int or float property without a usable
// "PropertyValue" is set to 0 rather than rejected.
double number_member(const cJSON* object, const char* name) {
    const cJSON* item = member(object, name);
    return cJSON_IsNumber(item) ? item->valuedouble : 0;
}

// The integer part, kept inside int's range.
int int_member(const cJSON* object, const char* name) {
    // Out-of-range values saturate and the rest truncate toward zero: 3e10 gives INT_MAX, -7.9
    // gives -7.
    const double value = number_member(object, name);
    if (value <= INT_MIN) return INT_MIN;
    if (value >= INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

// An unreadable file yields empty text, which fails to parse and gives "". The defaults are
// applied before the adjust list is built from the same tree, and the list is returned even when
// applying them failed.
std::string apply_file(FilterManager* manager, const std::string& file, const std::string& folder, bool use_raw_path) {
    cJSON* tree = cJSON_Parse(FilterManager::read_text_file(file).c_str());
    if (!tree) return "";
    manager->update_default_property(tree, folder, use_raw_path);
    std::string result = FilterManager::build_adjust_uniform_list(tree);
    cJSON_Delete(tree);
    return result;
}

}  // namespace

// The JSON file's own path serves as the folder, and raw paths mean "path" values are used exactly
// as written.
std::string FilterManager::update_property_by_json_path(const std::string& path) {
    if (path.empty()) return "";
    return apply_file(this, path, path, true);
}

// For example, "cases/a" and "cases/a/" both read "cases/a/property_list.json". The folder is
// passed unchanged, so with the trailing slash a "path" value "x" becomes "cases/a//x".
std::string FilterManager::update_property_by_case_path(const std::string& case_path) {
    if (case_path.empty()) return "";
    const bool ends_in_slash = case_path.back() == '/';
    return apply_file(this, case_path + (ends_in_slash ? "" : "/") + "property_list.json", case_path, false);
}

// Each line gets a "\n" appended, so the text always ends in a newline when the file has any
// lines. A missing or unopenable file gives "".
std::string FilterManager::read_text_file(const std::string& path) {
    if (path.empty()) return "";
    std::ifstream file(path);
    if (!file) return "";
    std::string text;
    for (std::string line; std::getline(file, line);) text += line + "\n";
    return text;
}

bool FilterManager::update_default_property(const cJSON* tree, const std::string& folder, bool use_raw_path) {
    const cJSON* filters = tree ? member(tree, "FilterList") : nullptr;
    // cJSON_GetArraySize counts 0 for a null item, so a missing or empty "FilterList" returns
    // false before the loop.
    if (cJSON_GetArraySize(filters) == 0) return false;
    bool result = false;
    for (const cJSON* entry = filters->child; entry; entry = entry->next) {
        const char* filter_name = string_member(entry, "FilterName");
        // One entry without a type or name aborts the whole file with false, though the entries
        // before it have already been applied.
        if (!string_member(entry, "FilterType") || !filter_name) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "when update_property_by_case_path, the filter_type or filter_name is null\n");
            return false;
        }
        // Each entry overwrites the result, so the return value reports only the last entry;
        // earlier failures show only in the log.
        result = update_property_by_json_item(member(entry, "defaultUniformList"), folder, filter_name, use_raw_path);
        if (!result) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "update_default_property failed, the filter_name is :%s\n",
                   filter_name);
        }
    }
    return result;
}

bool FilterManager::update_property_by_json_item(const cJSON* items, const std::string& folder,
                                                 const std::string& filter_name, bool use_raw_path) {
    // A missing or empty "defaultUniformList" fails this filter without touching it.
    if (cJSON_GetArraySize(items) == 0) return false;
    bool result = false;
    for (const cJSON* item = items->child; item; item = item->next) {
        const char* name_text = string_member(item, "PropertyName");
        const char* type_text = string_member(item, "PropertyType");
        if (!name_text || !type_text) {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "when update_property_by_case_path, the property_name or property_type is null\n");
            return false;
        }
        // Only filters created for reuse are looked up, so a case filter of the same name never
        // receives these defaults.
        const std::string id = get_filter_id_by_name(filter_name, true);
        const std::string name = name_text;
        const std::string type = type_text;
        const char* value_text = string_member(item, "PropertyValue");
        if (type == "int") {
            result = update_property_int(id, name, int_member(item, "PropertyValue"));
        } else if (type == "float") {
            result = update_property_float(id, name, static_cast<float>(number_member(item, "PropertyValue")));
        } else if (type == "string" || type == "path") {
            if (!value_text) {
                AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                       "when update_property_by_case_path, the property_value is null\n");
                return false;
            }
            // Only case paths are joined: folder "cases/a" with value "img.png" gives
            // "cases/a/img.png".
            const bool joined = type == "path" && !use_raw_path;
            result = update_property_string(id, name, joined ? folder + "/" + value_text : value_text);
        } else if (type == "vec2") {
            result = update_property_vec2(id, name, string_to_vec2(value_text));
        } else if (type == "vec3") {
            result = update_property_vec3(id, name, string_to_vec3(value_text));
        } else if (type == "vec4") {
            result = update_property_vec4(id, name, string_to_vec4(value_text));
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "the property type is not support, when update_property_by_case_path !!\n");
            result = false;
        }
    }
    return result;
}

// Unlike the defaults pass, an empty "FilterList" still yields a printed object holding an empty
// list; only a missing one gives "".
std::string FilterManager::build_adjust_uniform_list(const cJSON* tree) {
    const cJSON* filters = tree ? member(tree, "FilterList") : nullptr;
    if (!filters) return "";
    cJSON* result = cJSON_CreateObject();
    cJSON* list = cJSON_AddArrayToObject(result, "FilterList");
    for (const cJSON* entry = filters->child; entry; entry = entry->next) {
        const char* filter_type = string_member(entry, "FilterType");
        const char* filter_name = string_member(entry, "FilterName");
        // A single bad entry discards the whole list built so far, so the caller gets "" rather
        // than a partial list.
        if (!filter_type || !filter_name) {
            cJSON_Delete(result);
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK,
                   "when update_property_by_case_path, the filter_type or filter_name is null\n");
            return "";
        }
        cJSON* filter = cJSON_CreateObject();
        cJSON_AddItemToArray(list, filter);
        cJSON_AddStringToObject(filter, "FilterType", filter_type);
        cJSON_AddStringToObject(filter, "FilterName", filter_name);
        const cJSON* adjustable = member(entry, "adjustUniformList");
        // A filter with nothing adjustable is still listed, with its type and name but no
        // "UniformList" member.
        if (!adjustable) continue;
        cJSON* uniforms = cJSON_AddArrayToObject(filter, "UniformList");
        for (const cJSON* item = adjustable->child; item; item = item->next) {
            const char* name = string_member(item, "PropertyName");
            const char* type = string_member(item, "PropertyType");
            // An item that cannot be named is left out rather than listed half-empty.
            if (!name || !type) continue;
            cJSON* uniform = cJSON_CreateObject();
            cJSON_AddItemToArray(uniforms, uniform);
            cJSON_AddStringToObject(uniform, "PropertyName", name);
            cJSON_AddStringToObject(uniform, "PropertyType", type);
            AE_LOG(LEVEL_ERROR, MODULE_FILTER_FRAMEWORK, "adjust_uniform_list the type is : %s\n", type);
            const std::string kind = type;
            // Only float and int items carry a current value, the int one truncated as in
            // int_member (2.7 gives 2). Items of any other type are listed by name and type alone.
            if (kind == "float") cJSON_AddNumberToObject(uniform, "PropertyValue", number_member(item, "PropertyValue"));
            if (kind == "int") cJSON_AddNumberToObject(uniform, "PropertyValue", int_member(item, "PropertyValue"));
        }
    }
    // The formatted text is copied into the string before both cJSON buffers are freed. A failed
    // print gives "".
    char* printed = cJSON_Print(result);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(result);
    return text;
}

}  // namespace ae

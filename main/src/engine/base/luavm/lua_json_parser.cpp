/*
 * Gives scripts JSON trees built with cJSON, with every root and added member registered in the
 * shared JsonTrees instance. Each reader first passes its item through `live`, which hands back
 * the item or null, and returns a neutral value on null. Roots enter the registry through `parse`,
 * `create_object` and `create_array` and leave through `delete_root`. Items added with mode 0 or 1
 * go through `JsonTrees::add_item`, which calls back into `add_to_container`.
 */
#include "engine/base/luavm/lua_json_parser.h"

#include <cJSON.h>

#include <cstdlib>

#include "engine/base/assets/resource_paths.h"
#include "engine/base/luavm/json_trees.h"
#include "engine/base/luavm/script_files.h"
#include "engine/base/utils/file_utils.h"

namespace ae {

namespace {

JsonTrees& trees() { return JsonTrees::instance(); }

// Callers let only modes 0 and 1 reach here. Mode 0 makes the container own the item; mode 1 adds
// a cJSON reference, so the item stays with its own root. A null key selects the array form.
void add_to_container(cJSON* container, cJSON* item, int mode, const char* key) {
    if (key) {
        if (mode == 0) cJSON_AddItemToObject(container, key, item);
        if (mode == 1) cJSON_AddItemReferenceToObject(container, key, item);
    } else {
        if (mode == 0) cJSON_AddItemToArray(container, item);
        if (mode == 1) cJSON_AddItemReferenceToArray(container, item);
    }
}

}  // namespace

cJSON* LuaJsonParser::parse(const std::string& text) { return trees().track_root(cJSON_Parse(text.c_str())); }

cJSON* LuaJsonParser::parse_file(const std::string& name) {
    if (name.empty()) return nullptr;
    // A script reads the files of its own case only.
    std::string path;
    // Only the part of the name after the last backslash is resolved, so a name such as
    // `a\b\c.json` is looked up as `c.json` in the base folder.
    if (!resolve_inside_folder(ResourcePaths::get_instance()->get_base_path(), get_file_name_after_backslash(name),
                               path)) {
        return nullptr;
    }
    std::string text;
    read_file_to_string(path.c_str(), text);
    return parse(text);
}

int LuaJsonParser::get_array_size(const cJSON* item) {
    item = trees().live(item, "get_array_size");
    return item ? cJSON_GetArraySize(item) : -1;
}

cJSON* LuaJsonParser::get_object_item(const cJSON* item, const std::string& key) {
    item = trees().live(item, "get_object_item");
    return item ? cJSON_GetObjectItem(item, key.c_str()) : nullptr;
}

cJSON* LuaJsonParser::get_array_item(const cJSON* item, int index) {
    item = trees().live(item, "get_array_item");
    // Scripts count from 0 and may pass a negative index: that reads as the first element.
    return item ? cJSON_GetArrayItem(item, index < 0 ? 0 : index) : nullptr;
}

bool LuaJsonParser::has_object_item(const cJSON* item, const std::string& key) {
    item = trees().live(item, "has_object_item");
    return item && cJSON_HasObjectItem(item, key.c_str());
}

std::string LuaJsonParser::get_object_item_string_value(const cJSON* item, const std::string& key) {
    // The liveness check happens inside `get_object_item`. cJSON_GetStringValue gives null both
    // for a null item and for a non-string item, and either case becomes an empty string.
    const char* text = cJSON_GetStringValue(get_object_item(item, key));
    return text ? text : "";
}

int LuaJsonParser::get_object_item_int_value(const cJSON* item, const std::string& key, int fallback) {
    item = trees().live(item, "get_object_item_int_value");
    // A dead or null container gives -1, which is not the caller's fallback. A present but
    // non-number member gives whatever its `valueint` holds.
    if (!item) return -1;
    cJSON* member = cJSON_GetObjectItem(item, key.c_str());
    return member ? member->valueint : fallback;
}

double LuaJsonParser::get_object_item_double_value(const cJSON* item, const std::string& key, double fallback) {
    item = trees().live(item, "get_object_item_double_value");
    if (!item) return -1.0;
    cJSON* member = cJSON_GetObjectItem(item, key.c_str());
    return member ? member->valuedouble : fallback;
}

void LuaJsonParser::delete_root(cJSON* item) { trees().delete_root(item); }

cJSON* LuaJsonParser::create_object() { return trees().track_root(cJSON_CreateObject()); }

cJSON* LuaJsonParser::create_array() { return trees().track_root(cJSON_CreateArray()); }

void LuaJsonParser::add_item_to_object(cJSON* object, const std::string& key, cJSON* item, int mode) {
    if (!object || !item || (mode != 0 && mode != 1)) return;
    trees().add_item(object, item, mode, add_to_container, key.c_str());
}

void LuaJsonParser::add_item_to_array(cJSON* array, cJSON* item, int mode) {
    if (!array || !item || (mode != 0 && mode != 1)) return;
    trees().add_item(array, item, mode, add_to_container, nullptr);
}

void LuaJsonParser::add_string_to_object(cJSON* object, const std::string& key, const std::string& text) {
    object = trees().live(object, "add_string_to_object");
    // The new member is tracked only when cJSON actually added it.
    if (object && cJSON_AddStringToObject(object, key.c_str(), text.c_str())) trees().track_last_member(object);
}

void LuaJsonParser::add_number_to_object(cJSON* object, const std::string& key, double number) {
    object = trees().live(object, "add_number_to_object");
    if (object && cJSON_AddNumberToObject(object, key.c_str(), number)) trees().track_last_member(object);
}

std::string LuaJsonParser::print(cJSON* item, int mode) {
    item = trees().live(item, "print");
    if (!item || (mode != 0 && mode != 1)) return "";
    // cJSON allocates the printed text; it is copied into a std::string and then released with
    // cJSON_free.
    char* text = mode == 1 ? cJSON_Print(item) : cJSON_PrintUnformatted(item);
    std::string result = text ? text : "";
    cJSON_free(text);
    return result;
}

}  // namespace ae

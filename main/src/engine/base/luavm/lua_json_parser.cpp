#include "engine/base/luavm/lua_json_parser.h"

#include <cJSON.h>

#include <cstdlib>

#include "engine/base/assets/resource_paths.h"
#include "engine/base/utils/file_utils.h"

namespace ae {

cJSON* LuaJsonParser::parse(const std::string& text) { return cJSON_Parse(text.c_str()); }

cJSON* LuaJsonParser::parse_file(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string text;
    read_file_to_string(ResourcePaths::get_instance()->get_resource_path(name).c_str(), text);
    return parse(text);
}

int LuaJsonParser::get_array_size(const cJSON* item) { return item ? cJSON_GetArraySize(item) : -1; }

cJSON* LuaJsonParser::get_object_item(const cJSON* item, const std::string& key) {
    return item ? cJSON_GetObjectItem(item, key.c_str()) : nullptr;
}

cJSON* LuaJsonParser::get_array_item(const cJSON* item, int index) {
    // Scripts count from 0 and may pass a negative index: that reads as the first element.
    return item ? cJSON_GetArrayItem(item, index < 0 ? 0 : index) : nullptr;
}

bool LuaJsonParser::has_object_item(const cJSON* item, const std::string& key) {
    return item && cJSON_HasObjectItem(item, key.c_str());
}

std::string LuaJsonParser::get_object_item_string_value(const cJSON* item, const std::string& key) {
    const char* text = cJSON_GetStringValue(get_object_item(item, key));
    return text ? text : "";
}

int LuaJsonParser::get_object_item_int_value(const cJSON* item, const std::string& key, int fallback) {
    if (!item) return -1;
    cJSON* member = cJSON_GetObjectItem(item, key.c_str());
    return member ? member->valueint : fallback;
}

double LuaJsonParser::get_object_item_double_value(const cJSON* item, const std::string& key, double fallback) {
    if (!item) return -1.0;
    cJSON* member = cJSON_GetObjectItem(item, key.c_str());
    return member ? member->valuedouble : fallback;
}

void LuaJsonParser::delete_root(cJSON* item) { cJSON_Delete(item); }

cJSON* LuaJsonParser::create_object() { return cJSON_CreateObject(); }

cJSON* LuaJsonParser::create_array() { return cJSON_CreateArray(); }

void LuaJsonParser::add_item_to_object(cJSON* object, const std::string& key, cJSON* item, int mode) {
    if (!object || !item) return;
    if (mode == 0) cJSON_AddItemToObject(object, key.c_str(), item);
    if (mode == 1) cJSON_AddItemReferenceToObject(object, key.c_str(), item);
}

void LuaJsonParser::add_item_to_array(cJSON* array, cJSON* item, int mode) {
    if (!array || !item) return;
    if (mode == 0) cJSON_AddItemToArray(array, item);
    if (mode == 1) cJSON_AddItemReferenceToArray(array, item);
}

void LuaJsonParser::add_string_to_object(cJSON* object, const std::string& key, const std::string& text) {
    if (object) cJSON_AddStringToObject(object, key.c_str(), text.c_str());
}

void LuaJsonParser::add_number_to_object(cJSON* object, const std::string& key, double number) {
    if (object) cJSON_AddNumberToObject(object, key.c_str(), number);
}

std::string LuaJsonParser::print(cJSON* item, int mode) {
    if (!item || (mode != 0 && mode != 1)) return "";
    char* text = mode == 1 ? cJSON_Print(item) : cJSON_PrintUnformatted(item);
    std::string result = text ? text : "";
    cJSON_free(text);
    return result;
}

}  // namespace ae

// JSON trees for scripts. A script owns every root it parses or creates until it passes it to
// delete_root; every operation accepts null items.
#pragma once

#include <string>

#include "engine/base/utils/cjson_fwd.h"

namespace ae {

class LuaJsonParser {
public:
    // Null when the text does not parse.
    static cJSON* parse(const std::string& text);
    // The resource's text resolved against the case folder; null for an empty name, a path that
    // leads out of the folder, an unreadable file or a text that does not parse.
    static cJSON* parse_file(const std::string& name);

    // -1 for null.
    static int get_array_size(const cJSON* item);
    // Keys are matched without regard to letter case.
    static cJSON* get_object_item(const cJSON* item, const std::string& key);
    static cJSON* get_array_item(const cJSON* item, int index);
    static bool has_object_item(const cJSON* item, const std::string& key);
    // Empty when the item is null or the member is absent or not a string.
    static std::string get_object_item_string_value(const cJSON* item, const std::string& key);
    // The default when the member is absent; -1 for a null item.
    static int get_object_item_int_value(const cJSON* item, const std::string& key, int fallback);
    static double get_object_item_double_value(const cJSON* item, const std::string& key, double fallback);

    static void delete_root(cJSON* item);
    static cJSON* create_object();
    static cJSON* create_array();
    // Mode 0: the container takes the item over; mode 1: it refers to the item, which the caller
    // keeps. Other modes, or a null container or item, do nothing.
    static void add_item_to_object(cJSON* object, const std::string& key, cJSON* item, int mode);
    static void add_item_to_array(cJSON* array, cJSON* item, int mode);
    static void add_string_to_object(cJSON* object, const std::string& key, const std::string& text);
    static void add_number_to_object(cJSON* object, const std::string& key, double number);
    // Mode 1 formatted, mode 0 unformatted; empty for other modes or a null item.
    static std::string print(cJSON* item, int mode);
};

}  // namespace ae

/*
 * Turns an algorithm record into script data and sends maps to the scripts through the engine
 * bridge. algo_handle_to_map_data writes the record's scalar fields by name. It also writes the
 * decimal addresses of the record, its result buffer, its textures and its float handles. Scripts
 * hand those texts back, and AlgoHandleRegistry resolves them. send_data_to_lua passes a finished
 * map to the bridge singleton.
 */
#include "engine/base/data/ar_data_handler.h"

#include <string>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/array_data.h"

namespace ae {
namespace {

// Unsigned decimal text of the address, the form AlgoHandleRegistry's text resolve parses back; a
// null pointer gives "0".
std::string address_text(const void* pointer) { return std::to_string(reinterpret_cast<uintptr_t>(pointer)); }

template <typename T>
ArrayData address_list(const std::vector<T*>& list) {
    // A string-typed array with one address text per element, in list order; null elements become
    // "0".
    ArrayData texts("string");
    for (const T* element : list) texts.push_string(address_text(element));
    return texts;
}

}  // namespace

void ARBaseDataHandler::send_data_to_lua(MapData* data) {
    // A null or empty map is not dispatched.
    if (!data || data->get_size() < 1) return;
    ArBridge* bridge = ArBridge::get_instance();
    bridge->dispatch_message(AR_MSG_PLATFORM_TO_SCRIPT, bridge->get_message_id(), *data, -1);
}

MapData ARDataHandler::algo_handle_to_map_data(const AlgoHandle* handle) {
    MapData map;
    // A type of 0 or less returns the empty map, so send_data_to_lua would drop it.
    if (!handle || handle->type <= 0) return map;
    map.put_string("handle", address_text(handle));
    map.put_int("type", handle->type);
    // The 64-bit time stamp goes as decimal text, while the 32-bit fields below go through
    // put_int.
    map.put_string("time_stamp", std::to_string(handle->time_stamp));
    const struct {
        const char* key;
        int32_t value;
    } ints[] = {{"format", handle->format},           {"width", handle->width},
                {"height", handle->height},           {"is_front", handle->is_front},
                {"orientation", handle->orientation}, {"enable_sync", handle->enable_sync},
                {"data_size", handle->data_size},     {"width_stride", handle->width_stride},
                {"flip", handle->flip}};
    for (const auto& field : ints) map.put_int(field.key, field.value);
    if (handle->result) {
        map.put_string("result_handle", address_text(handle->result));
        ArrayData floats("float");
        // Copies result_length floats from the result buffer; a length of 0 or less gives an empty
        // array.
        for (int32_t i = 0; i < handle->result_length; ++i) floats.push_float(handle->result[i]);
        map.put_array_data("result_array_data", floats);
        map.put_int("result_length", handle->result_length);
    }
    if (!handle->textures.empty()) {
        const ArrayData textures = address_list(handle->textures);
        map.put_array_data("texture_array_data", textures);
        // The same address list is stored under both keys.
        map.put_array_data("texture_handle_list", textures);
    }
    if (!handle->float_handles.empty()) map.put_array_data("float_handle_list", address_list(handle->float_handles));
    return map;
}

}  // namespace ae

// Builds a script table from arbitrary bytes (numbers of every bit pattern, strings with any bytes,
// nested and self-containing tables, keys that are not strings, vectors and matrices, values of
// kinds the engine ignores) and sends it through the conversions between script tables and the
// engine's key-value maps, both ways, with Lua-owned and with lent objects. Besides the sanitizers'
// reports, the run stops when the stack is left unbalanced, or when a map converted to a table and
// back differs from itself.
#include <fuzzer/FuzzedDataProvider.h>
#include <tolua++.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/borrowed_objects.h"
#include "engine/base/luavm/lua_state_lock.h"
#include "engine/base/luavm/lua_table_conversion.h"

namespace {

using ae::DataValue;
using ae::MapData;

// Deep enough to pass the conversion's own guard against stack exhaustion on some inputs.
constexpr int kMaxDepth = 400;

void require(bool holds) {
    if (!holds) std::abort();
}

template <typename T>
int collect(lua_State* state) {
    delete static_cast<T*>(tolua_tousertype(state, 1, nullptr));
    return 0;
}

// The vector and matrix types as the script bindings register them, each freeing its own kind.
void register_user_types(lua_State* state) {
    tolua_open(state);
    tolua_module(state, nullptr, 0);
    tolua_beginmodule(state, nullptr);
    tolua_usertype(state, "ae::ARVec2");
    tolua_usertype(state, "ae::ARVec3");
    tolua_usertype(state, "ae::ARVec4");
    tolua_usertype(state, "ae::ARMat44");
    tolua_cclass(state, "ARVec2", "ae::ARVec2", "", collect<ae::ARVec2>);
    tolua_cclass(state, "ARVec3", "ae::ARVec3", "", collect<ae::ARVec3>);
    tolua_cclass(state, "ARVec4", "ae::ARVec4", "", collect<ae::ARVec4>);
    tolua_cclass(state, "ARMat44", "ae::ARMat44", "", collect<ae::ARMat44>);
    tolua_endmodule(state);
}

float any_float(FuzzedDataProvider& input) {
    const uint32_t bits = input.ConsumeIntegral<uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename T>
void push_user_object(lua_State* state, FuzzedDataProvider& input, const char* type) {
    auto* object = new T();
    float floats[sizeof(T) / sizeof(float)];
    for (float& value : floats) value = any_float(input);
    std::memcpy(static_cast<void*>(object), floats, sizeof floats);
    tolua_pushusertype(state, object, type);
    tolua_register_gc(state, lua_gettop(state));
}

void push_any_user_object(lua_State* state, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: return push_user_object<ae::ARVec2>(state, input, "ae::ARVec2");
        case 1: return push_user_object<ae::ARVec3>(state, input, "ae::ARVec3");
        case 2: return push_user_object<ae::ARVec4>(state, input, "ae::ARVec4");
        default: return push_user_object<ae::ARMat44>(state, input, "ae::ARMat44");
    }
}

int ignored_function(lua_State*) { return 0; }

// Fills the table on top of the stack until the input says the table is done. `open` holds the
// stack indices of the tables being filled, so an entry can refer back to one of them.
void fill_table(lua_State* state, FuzzedDataProvider& input, std::vector<int>& open) {
    open.push_back(lua_gettop(state));
    while (input.remaining_bytes() > 0 && lua_checkstack(state, 4)) {
        const int op = input.ConsumeIntegralInRange(0, 8);
        if (op == 0) break;
        if (op == 1) {
            lua_pushnumber(state, input.ConsumeIntegral<uint8_t>());
        } else {
            const std::string key = input.ConsumeRandomLengthString(12);
            lua_pushlstring(state, key.data(), key.size());
        }
        switch (op) {
            case 1:
            case 2: {
                const uint64_t bits = input.ConsumeIntegral<uint64_t>();
                double number;
                std::memcpy(&number, &bits, sizeof number);
                lua_pushnumber(state, input.ConsumeBool() ? number : static_cast<double>(static_cast<int32_t>(bits)));
                break;
            }
            case 3: {
                const std::string text = input.ConsumeRandomLengthString(24);
                lua_pushlstring(state, text.data(), text.size());
                break;
            }
            case 4:
                lua_newtable(state);
                if (static_cast<int>(open.size()) < kMaxDepth) fill_table(state, input, open);
                break;
            case 5:
                lua_pushvalue(state, open[input.ConsumeIntegralInRange<size_t>(0, open.size() - 1)]);
                break;
            case 6:
                push_any_user_object(state, input);
                break;
            case 7:
                lua_pushboolean(state, input.ConsumeBool());
                break;
            default:
                lua_pushcfunction(state, ignored_function);
                break;
        }
        lua_rawset(state, open.back());
    }
    open.pop_back();
}

bool same_bits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

bool same_values(const MapData& before, const MapData& after);

// Whether the value converted to a script value and back (`after`, null when it was left out) is
// the value itself. Pairs and pointers are not handed to scripts.
bool survives(const DataValue& value, const DataValue* after) {
    if (value.get_type() == ae::DATA_VEC2 || value.get_type() == ae::DATA_POINTER) return after == nullptr;
    if (!after || after->get_type() != value.get_type()) return false;
    switch (value.get_type()) {
        case ae::DATA_FLOAT:
            return same_bits(value.as_float(), after->as_float(), sizeof(float)) ||
                   (std::isnan(*value.as_float()) && std::isnan(*after->as_float()));
        case ae::DATA_STRING:
            return *value.as_string() == *after->as_string();
        case ae::DATA_VEC3:
            return same_bits(value.as_vec3(), after->as_vec3(), sizeof(ae::ARVec3));
        case ae::DATA_VEC4:
            return same_bits(value.as_vec4(), after->as_vec4(), sizeof(ae::ARVec4));
        case ae::DATA_MAT44:
            return same_bits(value.as_mat44(), after->as_mat44(), sizeof(ae::ARMat44));
        case ae::DATA_MAP:
            return same_values(*value.as_map_data(), *after->as_map_data());
        default:
            return false;
    }
}

bool same_values(const MapData& before, const MapData& after) {
    size_t kept = 0;
    for (const auto& [key, value] : before.values()) {
        const auto found = after.values().find(key);
        const DataValue* converted = found == after.values().end() ? nullptr : &found->second;
        if (!survives(value, converted)) return false;
        kept += converted != nullptr;
    }
    return kept == after.values().size();
}

// The map on top of the stack converted back; pops it.
std::unique_ptr<MapData> take_back(lua_State* state) {
    std::unique_ptr<MapData> map(ae::lua_table_to_mapdata(state, -1));
    lua_pop(state, 1);
    return map;
}

void push_element(ae::ArrayData& array, const DataValue& value) {
    switch (value.get_type()) {
        case ae::DATA_FLOAT: return array.push_float(*value.as_float());
        case ae::DATA_STRING: return array.push_string(*value.as_string());
        case ae::DATA_VEC3: return array.push_vec3(*value.as_vec3());
        case ae::DATA_VEC4: return array.push_vec4(*value.as_vec4());
        case ae::DATA_MAT44: return array.push_mat44(*value.as_mat44());
        default: return array.push_map_data(*value.as_map_data());
    }
}

// The map's values of one kind, in the map's order, pushed as an array table; each element must
// come back as the value itself.
void check_array(lua_State* state, const MapData& map, int kind) {
    ae::ArrayData array(kind);
    std::vector<const DataValue*> pushed;
    for (const auto& [key, value] : map.values()) {
        if (value.get_type() != kind) continue;
        push_element(array, value);
        pushed.push_back(&value);
    }
    ae::arraydata_to_lua_table(state, &array);
    for (size_t i = 0; i < pushed.size(); ++i) {
        lua_newtable(state);
        lua_pushliteral(state, "v");
        lua_rawgeti(state, -3, static_cast<int>(i));
        lua_rawset(state, -3);
        const std::unique_ptr<MapData> back = take_back(state);
        require(back && back->get_size() == 1 && survives(*pushed[i], &back->values().begin()->second));
    }
    lua_pop(state, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    lua_State* state = ae::new_lua_state();
    register_user_types(state);
    lua_newtable(state);
    std::vector<int> open;
    fill_table(state, input, open);
    const int top = lua_gettop(state);

    const std::unique_ptr<MapData> map(ae::lua_table_to_mapdata(state, -1));
    require(map && lua_gettop(state) == top);

    ae::mapdata_to_lua_table(state, map.get());
    require(lua_gettop(state) == top + 1);
    require(same_values(*map, *take_back(state)));

    {
        ae::BorrowedObjects lent(state);
        ae::mapdata_to_lua_table(state, map.get(), &lent);
        lua_pushvalue(state, -1);
        require(same_values(*map, *take_back(state)));
    }
    // The lent objects are cut off now: the table still converts, reading none of them.
    take_back(state);
    require(lua_gettop(state) == top);

    for (int kind : {ae::DATA_FLOAT, ae::DATA_STRING, ae::DATA_MAP, ae::DATA_VEC3, ae::DATA_VEC4, ae::DATA_MAT44}) {
        check_array(state, *map, kind);
    }
    require(lua_gettop(state) == top);
    ae::close_lua_state(state);
    return 0;
}

/*
 * Checks ARDataHandler. algo_handle_to_map_data turns a record into the MapData that scripts see:
 * addresses and the time stamp as decimal text, plain fields as ints, and the result floats as an
 * array. send_data_to_lua posts a non-empty map to scripts through ArBridge as message 1902. The
 * property test feeds the map's handle texts to PropertyHelper's texture and float-data setters on
 * the GL thread. It shows that they resolve only while the registry knows the record.
 */
#include "engine/base/data/ar_data_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/data/algo_handle_fixture.h"
#include "engine/base/data/algo_handle_registry.h"
#include "engine/base/data/vtar_handle_copy_helper.h"
#include "engine/filter_framework/property_helper.h"
#include "support/gl_test_support.h"

namespace {

using ae::ARDataHandler;
using ae::MapData;
using ae::test::BuiltHandle;

// Maps give addresses as unsigned decimal text, so the expected values use the same form.
std::string address_text(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }

// Collects an array's strings; a null array gives an empty list.
std::vector<std::string> strings(const ae::ArrayData* array) {
    std::vector<std::string> out;
    for (int i = 0; array && i < array->get_size(); ++i) out.push_back(array->get_string(i));
    return out;
}

TEST(ARDataHandlerTest, RecordBecomesScriptData) {
    BuiltHandle built(5, 1234567890123LL);
    const MapData map = ARDataHandler::algo_handle_to_map_data(&built.handle);
    EXPECT_EQ(map.get_string("handle"), address_text(&built.handle));
    EXPECT_EQ(map.get_int_or("type", 0), 5);
    // The 64-bit stamp is given as text with all of its digits.
    EXPECT_EQ(map.get_string("time_stamp"), "1234567890123");
    const struct {
        const char* key;
        int value;
    } ints[] = {{"format", 1},      {"width", 4},     {"height", 2},       {"is_front", 1}, {"orientation", 90},
                {"enable_sync", 1}, {"data_size", 32}, {"width_stride", 16}, {"flip", 1},     {"result_length", 3}};
    for (const auto& field : ints) EXPECT_EQ(map.get_int_or(field.key, -1), field.value) << field.key;
    // The result appears twice: as the address of its buffer and as a float array holding its
    // values.
    EXPECT_EQ(map.get_string("result_handle"), address_text(built.result.data()));
    const ae::ArrayData* floats = map.get_array_data("result_array_data");
    ASSERT_NE(floats, nullptr);
    ASSERT_EQ(floats->get_size(), 3);
    EXPECT_EQ(*floats->get_float(1), 1.5f);
    const std::vector<std::string> textures = {address_text(built.handle.textures[0])};
    // Texture addresses appear under two keys with the same content.
    EXPECT_EQ(strings(map.get_array_data("texture_array_data")), textures);
    EXPECT_EQ(strings(map.get_array_data("texture_handle_list")), textures);
    EXPECT_EQ(strings(map.get_array_data("float_handle_list")),
              std::vector<std::string>({address_text(built.handle.float_handles[0])}));
}

TEST(ARDataHandlerTest, OptionalPartsAndEmptyRecords) {
    BuiltHandle built(5, 1);
    built.handle.result = nullptr;
    built.handle.float_handles.clear();
    built.handle.textures.push_back(nullptr);
    built.add_texture(0, 0, 2, 1);
    const MapData map = ARDataHandler::algo_handle_to_map_data(&built.handle);
    // Without a result buffer its three keys are absent, and an empty float handle list adds no
    // key at all.
    for (const char* key : {"result_handle", "result_array_data", "result_length", "float_handle_list"}) {
        EXPECT_EQ(map.values().count(key), 0u) << key;
    }
    // Unlike the cache's copy, the map of the record itself lists every texture entry.
    EXPECT_EQ(strings(map.get_array_data("texture_handle_list")),
              std::vector<std::string>({address_text(built.handle.textures[0]), "0", address_text(built.handle.textures[2])}));

    // A null record and a record of type 0 both give an empty map.
    EXPECT_EQ(ARDataHandler::algo_handle_to_map_data(nullptr).get_size(), 0);
    built.handle.type = 0;
    EXPECT_EQ(ARDataHandler::algo_handle_to_map_data(&built.handle).get_size(), 0);
}

// Scripts give the handle texts of a record's parts to the filters' texture and float-array
// property setters. The texts resolve while the record is announced (a record of the library, or
// the engine's own copy) and fail, without reading anything, once it is withdrawn.
class ARDataHandlerPropertyTest : public ae::test::RenderContextTest {};

TEST_F(ARDataHandlerPropertyTest, HandleTextsFeedFilterPropertiesWhileTheRecordIsAnnounced) {
    ae::AlgoHandleRegistry& registry = ae::AlgoHandleRegistry::instance();
    BuiltHandle library(5, 1);
    registry.add(&library.handle);
    ae::AlgoHandle* copy = ae::copy_handle_data(&library.handle);  // the cache's: no float handles
    struct Texts {
        std::string image, texture, floats;
    };
    std::vector<Texts> issued;
    // Takes each record's image handle, first texture handle and, where present, first float
    // handle text. The copy has no float handle, so its float text stays empty.
    for (const ae::AlgoHandle* record : {static_cast<const ae::AlgoHandle*>(&library.handle),
                                         static_cast<const ae::AlgoHandle*>(copy)}) {
        const MapData map = ARDataHandler::algo_handle_to_map_data(record);
        const ae::ArrayData* floats = map.get_array_data("float_handle_list");
        issued.push_back({map.get_string("handle"), map.get_array_data("texture_handle_list")->get_string(0),
                          floats ? floats->get_string(0) : std::string()});
    }
    // Each setter of each record's texts, answering whether it took the record.
    const auto apply = [&](const Texts& texts, bool expected) {
        // Properties are made and set on the GL thread, in a fresh helper each time.
        on_gl([&] {
            ae::PropertyHelper helper;
            std::string unused;
            helper.register_property_texture("image", unused, "", nullptr);
            helper.register_property_texture("texture", unused, "", nullptr);
            helper.register_property("floats", static_cast<float*>(nullptr), "", nullptr);
            // Each setter returns whether it resolved the text to a record.
            EXPECT_EQ(helper.set_property_texture("image", texts.image), expected) << texts.image;
            EXPECT_EQ(helper.set_property_texture_handle("texture", texts.texture), expected) << texts.texture;
            if (expected) {
                // On success, the image property takes the record's width 4 and the texture
                // property its texture's height 2.
                EXPECT_EQ(static_cast<ae::PropertyHelper::TextureProperty*>(helper.get_property("image"))->width, 4);
                EXPECT_EQ(static_cast<ae::PropertyHelper::TextureProperty*>(helper.get_property("texture"))->height, 2);
            }
            // Only the library record issued a float text, so the copy's texts stop here.
            if (texts.floats.empty()) return;
            EXPECT_EQ(helper.set_property_float_data_handle("floats", texts.floats), expected);
            float* data = nullptr;
            helper.get_property("floats", data);
            // On success, the property points at the library's own float rather than a copy; on
            // failure it stays null.
            EXPECT_EQ(data, expected ? &library.floats.back() : nullptr);
        });
    };
    for (const Texts& texts : issued) apply(texts, true);
    // Withdrawing the library record and releasing the copy makes every earlier text fail.
    registry.remove(&library.handle);
    ae::release_handle_copy(copy);
    for (const Texts& texts : issued) apply(texts, false);
}

TEST(ARDataHandlerTest, NonEmptyMapGoesToScriptsAsMessage1902) {
    struct Received {
        int msg_id;
        std::string value;
    };
    std::vector<Received> received;
    ae::ArBridge* bridge = ae::ArBridge::get_instance();
    const int id = bridge->register_msg_handler(1902, [&](int, int msg_id, const MapData& data) {
        received.push_back({msg_id, data.get_string("key")});
    });
    ARDataHandler handler;
    MapData empty;
    // An empty map and a null map are both left unposted.
    handler.send_data_to_lua(&empty);
    handler.send_data_to_lua(nullptr);
    EXPECT_TRUE(received.empty());

    MapData data;
    data.put_string("key", "value");
    // Each post takes the bridge's next message id.
    const int before = bridge->get_message_id();
    handler.send_data_to_lua(&data);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].value, "value");
    EXPECT_EQ(received[0].msg_id, before + 1);
    // Removes the handler so it does not outlive the local vector it writes to.
    bridge->remove_msg_handler(id);
}

}  // namespace

// Classes `ARMusicPlayer` and `ARFaceDataHandler` as a case script uses them: the music requests
// the platform receives, and the face nodes and makeup switch a script's registration leaves
// behind, on the process's real player, application and filter manager.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_script.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/bindings/script_bindings.h"
#include "engine/bindings/script_state.h"
#include "engine/filter_framework/makeup_filter_fixture.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Text that each refused play_music call must log, next to the play_music error, when the call's
// second argument is no table.
const char* const k_refused_table = "lua_table_to_mapdata";

using MusicBindings = AppScriptTest;

// One play request fixes the track, and each later command on that track is checked for what it
// adds to the platform's message record.
TEST_F(MusicBindings, TheScriptsCommandsReachThePlatformOnceEach) {
    ASSERT_TRUE(run(R"(
        player = ae.ARMusicPlayer:get_instance()
        same = ae.ARMusicPlayer:get_instance() == player
        echoed = player:play_music("https://example.test/a.mp3", {repeat_count = 3, delay = 500, is_remote = 1})
    )"));
    // Two calls to get_instance give back the same player, so the comparison in the script is
    // true.
    EXPECT_EQ(global("same"), "true");
    // play_music returns the url it was given.
    EXPECT_EQ(global("echoed"), "https://example.test/a.mp3");
    // The play request is the only message so far, of type 1001.
    ASSERT_EQ(port.types(), std::vector<int>{1001});
    // A copy: the record grows with the commands below.
    const MapData play = port.sent[0].data;
    EXPECT_EQ(play.get_string("url"), "https://example.test/a.mp3");
    // The script's repeat_count of 3 arrives as "loop", with -1 as the fallback if the key is
    // missing.
    EXPECT_EQ(play.get_int_or("loop", -1), 3);
    // The delay is stored as a float, so it is read through a pointer that must not be null before
    // it is dereferenced.
    ASSERT_NE(play.get_float("delay"), nullptr);
    EXPECT_EQ(*play.get_float("delay"), 500.0f);
    EXPECT_EQ(play.get_string("target"), "ar_music_player");
    EXPECT_EQ(play.get_string("component"), "bgmusic");
    EXPECT_EQ(play.get_int_or("is_remote", -1), 1);
    // The script sets neither from_time nor media_use_cache, and both arrive as 0.
    EXPECT_EQ(play.get_int_or("from_time", -1), 0);
    EXPECT_EQ(play.get_int_or("media_use_cache", -1), 0);
    // The request id must be non-empty, because every later command is matched against it.
    EXPECT_FALSE(play.get_string("id").empty());

    // Each command in turn, with the messages it adds.
    const struct {
        const char* call;
        std::vector<int> adds;
    } steps[] = {
        {"player:pause()", {1003}},  {"player:pause()", {}},  {"player:resume()", {1005}},
        {"player:resume()", {}},     {"player:stop()", {1007}}, {"player:stop()", {}},
        {"player:pause()", {}},      {"player:resume()", {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.call);
        // The record's size before the call marks where this call's messages start, so earlier
        // messages are never counted.
        const size_t before = port.sent.size();
        ASSERT_TRUE(run(step.call));
        std::vector<int> added;
        // The type of each message added by this call, in order, compared with the row's list.
        for (size_t i = before; i < port.sent.size(); ++i) added.push_back(port.sent[i].type);
        EXPECT_EQ(added, step.adds);
        // Every command carries the request of the track it is about.
        for (size_t i = before; i < port.sent.size(); ++i) {
            EXPECT_EQ(port.sent[i].data.get_string("id"), play.get_string("id"));
        }
    }
}

// A relative path is resolved through the resource manager, and an empty parameter table falls
// back to its defaults.
TEST_F(MusicBindings, ALocalTrackIsPlayedFromTheCaseResourcesWithDefaults) {
    ASSERT_TRUE(run(R"(ae.ARMusicPlayer:get_instance():play_music("music/a.mp3", {}))"));
    ASSERT_EQ(port.types(), std::vector<int>{1001});
    const MapData& play = port.sent[0].data;
    // The url sent is the resolved resource path of "music/a.mp3", not the text the script passed.
    EXPECT_EQ(play.get_string("url"), ResourceManager::get_instance()->get_resource_path("music/a.mp3"));
    // With no is_remote key, the track is treated as local (0).
    EXPECT_EQ(play.get_int_or("is_remote", -1), 0);
    // With no repeat_count, the loop falls back to 1, where the first test's repeat_count of 3
    // gave 3.
    EXPECT_EQ(play.get_int_or("loop", -1), 1);
    ASSERT_NE(play.get_float("delay"), nullptr);
    EXPECT_EQ(*play.get_float("delay"), 0.0f);
}

// A second argument that is a string, a number or absent is refused before anything is sent, and
// the track that was already playing stays current.
TEST_F(MusicBindings, PlayingWithoutAParameterTableSendsNothingAndKeepsTheTrack) {
    ASSERT_TRUE(run(R"(
        player = ae.ARMusicPlayer:get_instance()
        player:play_music("https://example.test/a.mp3", {is_remote = 1})
    )"));
    // One capture serves all three calls; it is cleared at the start of each so that the count of
    // 1 below belongs to that call alone.
    LogCapture log;
    const char* const calls[] = {
        "player:play_music('https://example.test/b.mp3', 'loud')",
        "player:play_music('https://example.test/b.mp3', 3)",
        "player:play_music('https://example.test/b.mp3')",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        log.clear();
        ASSERT_TRUE(run(call));
        // The error line appears exactly once per refused call.
        EXPECT_EQ(log.matching("ARMusicPlayer::play_music error, no parameter table").size(), 1u);
        EXPECT_TRUE(log.contains(k_refused_table));
    }
    // Across the three refusals the record still holds only the first request.
    EXPECT_EQ(port.types(), std::vector<int>{1001});
    // The first track is still the current one: stopping it names it.
    ASSERT_TRUE(run("player:stop()"));
    ASSERT_EQ(port.types(), (std::vector<int>{1001, 1007}));
    // The stop message carries the first track's url, not b.mp3, which shows that the refused
    // calls did not replace the track.
    EXPECT_EQ(port.sent[1].data.get_string("url"), "https://example.test/a.mp3");
}

// Each misuse logs the binding's error text and leaves the player's state alone. The rows cover an
// extra argument, a nil self via the dot form, a nil parameter table (argument #3) and
// get_instance called on an instance (argument #1).
TEST_F(MusicBindings, MisusedCallsAreReportedAndDoNothing) {
    ASSERT_TRUE(run("player = ae.ARMusicPlayer:get_instance()"));
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"player:pause(true)", "error in function 'pause'.'|argument type:[no object]|argument #2|"},
        {"player.pause(nil)", "invalid 'self' in function 'pause''"},
        {"player.resume(nil)", "invalid 'self' in function 'resume''"},
        {"player.stop(nil)", "invalid 'self' in function 'stop''"},
        {"player.play_music(nil, 'a.mp3', {})", "invalid 'self' in function 'play_music''"},
        {"player:play_music('a.mp3', nil)", "error in function 'play_music'.'|argument type:value|argument #3|"},
        {"player:get_instance()", "error in function 'get_instance'.'|argument type:ae::ARMusicPlayer|argument #1|"},
    };
    // Each call must still run to completion (run is true); the error only shows up in the log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        ASSERT_TRUE(run(c.call));
        EXPECT_TRUE(log.contains(c.text));
    }
    // No message at all was sent, not even by the get_instance call in the first script.
    EXPECT_TRUE(port.sent.empty());
}

// The face data handler of the shared application, with the beauty-makeup filter in the pipeline
// so that the switch a registration throws can be read back.
class FaceBindings : public MakeupFilterTest {
protected:
    // Every message the bridge sends on AR_MSG_PLATFORM_TO_SCRIPT has its data appended to `sent`.
    // The handler id is kept so that TearDown can unregister it.
    void SetUp() override {
        MakeupFilterTest::SetUp();
        _bridge_handler = ArBridge::get_instance()->register_msg_handler(
            AR_MSG_PLATFORM_TO_SCRIPT, [this](int, int, const MapData& data) { sent.push_back(data); });
    }
    void TearDown() override {
        // The handler is removed before the base teardown, because its lambda captures this
        // fixture and must not be called once the fixture is gone.
        ArBridge::get_instance()->remove_msg_handler(_bridge_handler);
        MakeupFilterTest::TearDown();
    }

    // The handler is looked up again on each call, because the tests destroy the application
    // controller and the next shared application brings a fresh handler.
    ARFaceDataHandler* handler() { return ARApplication::shared_application()->get_face_data_handler(); }

    // The face nodes that faces 7 and 9 of one result are given, as "name=index," sorted by name.
    std::string nodes_for_two_faces() {
        // The result reports status 200 for two faces, ids 7 and 9, each with an identity head
        // pose.
        LandMarkSlot slot;
        slot.status = 200;
        slot.face_ids = {7, 9};
        slot.head_poses.assign(2, FaceMatrix44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const size_t before = sent.size();
        // process sends the face message through the bridge, which appends it to `sent`.
        handler()->process(slot);
        // If process sent nothing, the marker text "<nothing sent>" is returned, so that no case
        // can mistake silence for an empty map.
        if (sent.size() == before) return "<nothing sent>";
        const MapData* nodes = sent.back().get_map_data("face_node_index_map");
        // A message without face_node_index_map yields an empty string, the same as an empty map.
        if (!nodes) return "";
        std::map<std::string, int> sorted;
        // A std::map puts the names in sorted order whatever order the message holds them in. A
        // value that is not an int shows up as -9.
        for (const auto& entry : nodes->values()) sorted[entry.first] = nodes->get_int_or(entry.first, -9);
        std::string text;
        // For example, A at 0 and B at 1 give "A=0,B=1,".
        for (const auto& [name, index] : sorted) text += name + "=" + std::to_string(index) + ",";
        return text;
    }

    // The VM opens the base bindings and the scene bindings, and its init function returns the sum
    // of the two open calls.
    ScriptState lua{[](lua_State* state) { return open_base_script_bindings(state) + open_scene_script_bindings(state); }};
    // Data of every message the bridge sent to the script side, in order.
    std::vector<MapData> sent;

private:
    // -1 until SetUp registers the handler.
    int _bridge_handler = -1;
};

// Each row registers one table on a fresh handler and checks the node count, the log lines, the
// makeup switch and the nodes sent for two faces. In the rows, two faces turn makeup off and one
// face leaves it on.
TEST_F(FaceBindings, RegisteringFaceNodesFromAScript) {
    const char* const k_no_name = "ARFaceDataHandler::register_face_node error, no name!!!\n";
    const char* const k_no_count = "ARFaceDataHandler::register_face_node error, no table with a whole total_face_num";
    const struct {
        const char* table;
        int count;  // the handler's face-node count afterwards
        const char* nodes;
        size_t no_name_lines;
        bool refused;
        int makeup;
    } cases[] = {
        {"{total_face_num = 2, ['0'] = 'A', ['1'] = 'B'}", 2, "A=0,B=1,", 0, false, 0},
        {"{total_face_num = 1, ['0'] = 'A'}", 1, "A=0,", 0, false, 1},
        {"{total_face_num = 2, ['0'] = 'A'}", 2, "A=0,", 1, false, 0},
        {"{total_face_num = 2, ['0'] = 'A', ['1'] = ''}", 2, "A=0,", 1, false, 0},
        // Refused: no table, no count, a count that is no whole number. Nothing is registered.
        {"'faces'", 0, "", 0, true, 1},
        {"{['0'] = 'A'}", 0, "", 0, true, 1},
        {"{total_face_num = 1.5, ['0'] = 'A'}", 0, "", 0, true, 1},
        {"{total_face_num = 'two', ['0'] = 'A'}", 0, "", 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        LogCapture log;
        // run returns an empty string when the script raised no error, and this holds for the
        // refused tables too, since a refusal is only logged.
        ASSERT_EQ(lua.run(std::string("ae.ARApplication:shared_application():get_face_data_handler()"
                                      ":register_face_node(") + c.table + ")"),
                  "");
        EXPECT_EQ(handler()->get_face_node_count(), c.count);
        EXPECT_EQ(log.matching(k_no_name).size(), c.no_name_lines);
        // A refused table logs the no-count line exactly once.
        EXPECT_EQ(log.matching(k_no_count).size(), c.refused ? 1u : 0u);
        EXPECT_EQ(makeup_enabled(), c.makeup);
        EXPECT_EQ(nodes_for_two_faces(), c.nodes);
        // A fresh application, and with it a fresh handler; the old one switches the makeup back on.
        ARApplicationController::destroy_instance();
        EXPECT_EQ(makeup_enabled(), 1);
    }
}

// A refusal leaves an earlier successful registration untouched: neither a table without
// total_face_num nor a call with no argument clears A and B.
TEST_F(FaceBindings, ARefusedRegistrationKeepsTheEarlierOne) {
    ASSERT_EQ(lua.run("handler = ae.ARApplication:shared_application():get_face_data_handler()\n"
                      "handler:register_face_node({total_face_num = 2, ['0'] = 'A', ['1'] = 'B'})\n"
                      "handler:register_face_node({['0'] = 'C'})\n"
                      "handler:register_face_node()"),
              "");
    EXPECT_EQ(handler()->get_face_node_count(), 2);
    EXPECT_EQ(nodes_for_two_faces(), "A=0,B=1,");
}

// register_face_data and register_blend_shape_node return the name they were given, and only kinds
// the handler knows show up in the face message.
TEST_F(FaceBindings, FaceDataAndBlendShapeNamesComeBack) {
    LogCapture log;
    ASSERT_EQ(lua.run(R"(
        handler = ae.ARApplication:shared_application():get_face_data_handler()
        same = ae.ARApplication:shared_application():get_face_data_handler() == handler
        box = handler:register_face_data("face_box")
        other = handler:register_face_data("ears")
        shape = handler:register_blend_shape_node("face")
        number = handler:register_face_data(7)
        extra = handler:register_face_data("face_box", true)
        none = handler.register_blend_shape_node(nil, "face")
    )"),
              "");
    EXPECT_TRUE(lua.boolean("same"));
    EXPECT_EQ(lua.string("box"), "face_box");
    EXPECT_EQ(lua.string("other"), "ears");
    EXPECT_EQ(lua.string("shape"), "face");
    // The number 7 comes back as the string "7".
    EXPECT_EQ(lua.string("number"), "7");
    // An extra argument makes the call fail its argument check, so extra is nil and the argument
    // #3 error is logged.
    EXPECT_TRUE(lua.is_nil("extra"));
    EXPECT_TRUE(log.contains("error in function 'register_face_data'.'|argument type:[no object]|argument #3|"));
    EXPECT_EQ(lua.string("none"), "face") << "the null self answers with the call's last argument";
    EXPECT_TRUE(log.contains("invalid 'self' in function 'register_blend_shape_node''"));

    // Only the kinds it knows are added to the face message.
    LandMarkSlot slot;
    slot.status = 200;
    slot.face_ids = {1};
    // One face box, so that the message has an entry to put in face_box_list for the single face.
    slot.face_boxes.resize(1);
    handler()->process(slot);
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().get_array_data("face_box_list"), nullptr);
    // "ears" was registered but is not a key the message carries.
    EXPECT_EQ(sent.back().values().count("ears"), 0u);
    // feature_points was never registered, so it does not appear either.
    EXPECT_EQ(sent.back().values().count("feature_points"), 0u);
}

}  // namespace
}  // namespace ae::test

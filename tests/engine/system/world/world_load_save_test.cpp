/*
 * Tests that a world loads from JSON text or packed Cap'n Proto bytes and saves back. Round trips
 * must keep scene names, the entity tree, the flags and the component records, and saving a
 * reloaded world must give the same bytes. Input that is refused must leave the world exactly as
 * it was. Helpers build Cap'n Proto messages by hand, some with pointers of the wrong kind or
 * segment tables that overrun their bytes, and pack them so the packed reader sees damage that
 * JSON cannot express. Every test runs under WorldTest, which installs a host with real component
 * factories for the test's lifetime.
 */
#include "engine/system/world/ar_world.h"

#include <capnp/any.h>
#include <capnp/message.h>
#include <capnp/serialize-packed.h>
#include <gtest/gtest.h>
#include <kj/io.h>

#include <string>
#include <vector>

#include "engine/base/utils/data_buffer.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_data_codec.h"
#include "engine/system/world/world_scene.h"
#include "support/engine_state.h"
#include "support/test_support.h"
#include "world_test_host.h"

namespace {

using ae::ARWorld;
using ae::DataBuffer;
using ae::Entity;
using ae::WorldScene;

// Two scenes; binding children three deep under "root"; transforms, an orthographic camera with a
// viewport, and light and frame-picture records whose kinds only keep their records; all three
// entity flags away from their defaults somewhere.
const char* const k_fixture_world = R"({
  "name": "fixture",
  "scenes": [
    {"name": "first", "entities": [
      {"name": "root", "visible": false, "touchable": true, "components": [
        {"transformComponent": {"position": {"x": 1, "y": 2, "z": 3}, "rotation": {"x": 0, "y": 90, "z": 0},
                                "scale": {"x": 2, "y": 2, "z": 2}}},
        {"bindingComponent": {"children": [
          {"name": "child", "transparent": true, "components": [
            {"transformComponent": {"position": {"x": -1, "y": 0, "z": 0}}},
            {"bindingComponent": {"children": [
              {"name": "grandchild", "components": [
                {"transformComponent": {}},
                {"lightComponent": {"type": "spot", "color": {"r": 0.5, "g": 0.25, "b": 1, "a": 1},
                                    "intensity": 2, "spotAngle": 30, "castShadow": true,
                                    "direction": {"x": 0, "y": -1, "z": 0}}},
                {"bindingComponent": {"children": [
                  {"name": "leaf", "touchable": true, "components": [{"transformComponent": {}}]}]}}]}]}}]}]}}]},
      {"name": "screen_camera", "components": [
        {"transformComponent": {}},
        {"cameraComponent": {"type": "orthographic", "zNear": -20000, "zFar": 20000,
                             "viewport": {"x": 0.25, "y": 0, "w": 0.5, "h": 1}}}]}]},
    {"name": "second", "entities": [
      {"name": "frames", "components": [
        {"framePictureComponent": {"hasFrame": true, "frameName": "frame_", "extendName": ".png",
                                   "startNumber": 1, "endNumber": 24, "bufferVolume": 4, "rate": 2}}]}]}]
})";

// The length comes from size(), not from a terminator, so the trailing NUL of a JSON save is kept
// and byte-for-byte comparisons see it.
std::string bytes_of(const DataBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Copies the string into a fresh DataBuffer on each call, so a failed load cannot disturb the
// caller's bytes; `json` picks which reader ARWorld::load uses.
bool load(ARWorld& world, const std::string& bytes, bool json) {
    DataBuffer buffer;
    buffer.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return world.load(buffer, json);
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void;
// a failed save still returns whatever `out` holds, so the caller's comparison reports the
// difference.
std::string save(const ARWorld& world, bool json) {
    DataBuffer out;
    EXPECT_TRUE(world.save(out, json));
    return bytes_of(out);
}

// The packed form of raw message words, each word on its own (a valid if loose packing), so a test
// can hand the reader a segment table of its choosing.
std::string pack_words(const std::vector<uint64_t>& words) {
    // Each word gets a tag byte whose bit i is set when byte i is non-zero, followed by those
    // non-zero bytes. For example the word 1000 << 32 has bytes 4 and 5 set (0xE8, 0x03), so it
    // packs as tag 0x30 followed by E8 03.
    std::string packed;
    for (uint64_t word : words) {
        std::string nonzero;
        uint8_t tag = 0;
        for (int i = 0; i < 8; ++i) {
            // Byte i is taken little-endian, the order Cap'n Proto stores words in; the char cast
            // keeps only the low eight bits.
            const char byte = static_cast<char>(word >> (8 * i));
            if (byte) {
                tag = static_cast<uint8_t>(tag | (1u << i));
                nonzero.push_back(byte);
            }
        }
        packed.push_back(static_cast<char>(tag));
        packed += nonzero;
        // In the packed format, tags 0x00 and 0xff are each followed by a count byte (further zero
        // words, or further raw words), so a 0 is needed here to keep the next word's tag in step.
        if (tag == 0 || tag == 0xff) packed.push_back(0);  // no run of further words
    }
    return packed;
}

// The library's own packer writes into a growing in-memory stream; getArray covers exactly the
// bytes written.
std::string packed_message(capnp::MessageBuilder& message) {
    kj::VectorOutputStream output;
    capnp::writePackedMessage(output, message);
    return std::string(reinterpret_cast<const char*>(output.getArray().begin()), output.getArray().size());
}

// A world whose scene list alone is more words than a reader may walk; packed, it is mostly runs
// of zeros and stays small.
std::string packed_over_traversal_limit() {
    capnp::MallocMessageBuilder message;
    // The count is derived from the reader's own limit constant, so this case keeps exceeding the
    // limit if that constant changes. The scenes are left at their defaults, so their words are
    // all zero and pack into zero runs.
    message.initRoot<ae::cproto::ARWorldData>().initScenes(ae::k_world_traversal_limit_words / 2 + 1);
    return packed_message(message);
}

using Damage = void (*)(capnp::AnyStruct::Builder entity, capnp::AnyStruct::Builder binding);

// A world whose one entity has a transform and a binding with a child; `damage` then puts a pointer
// of another kind than its field into the entity or the binding record.
void build_damaged_world(capnp::MallocMessageBuilder& message, Damage damage) {
    // The transform's x of 7 gives later checks a good component to find after the damaged binding
    // is dropped.
    auto entity = message.initRoot<ae::cproto::ARWorldData>().initScenes(1)[0].initEntities(1)[0];
    entity.setName("e");
    auto components = entity.initComponents(2);
    components[0].initTransformComponent().initPosition().setX(7);
    auto binding = components[1].initBindingComponent();
    binding.initChildren(1)[0].setName("child");
    // The untyped builders point into the same message, so whatever `damage` writes ends up in the
    // bytes that get packed or read.
    damage(capnp::AnyStruct::Builder(kj::cp(entity)), capnp::AnyStruct::Builder(kj::cp(binding)));
}

std::string packed_damaged_world(Damage damage) {
    capnp::MallocMessageBuilder message;
    build_damaged_world(message, damage);
    return packed_message(message);
}

void children_are_a_struct(capnp::AnyStruct::Builder, capnp::AnyStruct::Builder binding) {
    // Slot 0 holds the children list, the binding's only pointer set so far. It is replaced by a
    // struct with one data word and no pointers, so a reader expecting a list finds a struct
    // pointer.
    binding.getPointerSection()[0].initAsAnyStruct(1, 0);
}

// A second child after a good one: the first is built before the second fails.
void second_child_named_by_a_struct(capnp::AnyStruct::Builder, capnp::AnyStruct::Builder binding) {
    // The children list is rebuilt with two elements, replacing the single child that
    // build_damaged_world made.
    auto list = binding.getPointerSection()[0].initAs<capnp::List<ae::cproto::EntityData>>(2);
    list[0].setName("child");
    // Slot 1 is the slot the entity-name case overwrites, so the second child's name becomes a
    // struct pointer.
    capnp::AnyStruct::Builder(list[1]).getPointerSection()[1].initAsAnyStruct(1, 0);
}

class WorldLoadSaveTest : public ae::test::WorldTest {
protected:
    // Warnings are enabled for every test of the fixture, because the refusal and skip tests look
    // for warning text in the captured log.
    WorldLoadSaveTest() { ae::test::enable_log_levels({LEVEL_WARN}); }
};

TEST_F(WorldLoadSaveTest, ASmallWorldLoadsWithItsDefaults) {
    ARWorld world;
    // The second scene has no name, and the entity's transform record is empty, so the checks
    // below see the defaults the loader fills in.
    ASSERT_TRUE(load(world,
                     R"({"name":"w","scenes":[{"name":"s","entities":[{"name":"e","components":[)"
                     R"({"transformComponent":{}}]}]},{"entities":[]}]})",
                     true));
    EXPECT_EQ(world.get_name(), "w");
    ASSERT_EQ(world.get_scenes().size(), 2u);
    WorldScene* scene = world.get_scenes()[0];
    EXPECT_EQ(world.get_current_scene(), scene);
    EXPECT_EQ(scene->get_name(), "s");
    // A scene without a name is given "unnamed_scene".
    EXPECT_EQ(world.get_scenes()[1]->get_name(), "unnamed_scene");
    ASSERT_EQ(scene->get_entities().size(), 1u);
    Entity* entity = scene->get_entities()[0];
    EXPECT_EQ(entity->get_name(), "e");
    ASSERT_NE(entity->get_transform(), nullptr);
    // An empty transform gives position 0 and scale 1, not all zeros.
    EXPECT_EQ(entity->get_transform()->position, glm::vec3(0.0f));
    EXPECT_EQ(entity->get_transform()->scale, glm::vec3(1.0f));
}

// The world saved in one form loads back with the same names, tree, flags and component values,
// and saving the reloaded world gives the first save again, byte for byte.
TEST_F(WorldLoadSaveTest, TheFixtureWorldSurvivesEveryRoundTrip) {
    struct Case {
        const char* name;
        bool json;
        bool drop_nul;
    };
    const Case cases[] = {{"JSON with its NUL", true, false}, {"JSON without its NUL", true, true},
                          {"packed", false, false}};
    ARWorld original;
    ASSERT_TRUE(load(original, k_fixture_world, true));
    const std::string original_json = save(original, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string saved = save(original, c.json);
        // A JSON save ends in a NUL, so popping it checks that the reader also takes text without
        // the terminator.
        if (c.drop_nul) saved.pop_back();
        ARWorld world;
        ASSERT_TRUE(load(world, saved, c.json));
        // The same form compared byte for byte; the next check compares through JSON, so a packed
        // round trip cannot silently lose something that JSON shows.
        EXPECT_EQ(save(world, c.json), save(original, c.json));
        EXPECT_EQ(save(world, true), original_json);

        EXPECT_EQ(world.get_name(), "fixture");
        ASSERT_EQ(world.get_scenes().size(), 2u);
        const WorldScene& first = *world.get_scenes()[0];
        EXPECT_EQ(world.get_current_scene(), &first);
        EXPECT_EQ(world.get_scenes()[1]->get_name(), "second");
        ASSERT_EQ(first.get_entities().size(), 2u);
        Entity* root = first.get_entities()[0];
        EXPECT_FALSE(root->is_visible());
        EXPECT_TRUE(root->is_touchable());
        EXPECT_EQ(root->get_transform()->position, glm::vec3(1, 2, 3));
        EXPECT_EQ(root->get_transform()->scale, glm::vec3(2));
        // The scene lists only two top-level entities, yet the lookup reaches the children nested
        // under bindings.
        Entity* child = first.find_entity_by_name("child");
        Entity* grandchild = first.find_entity_by_name("grandchild");
        Entity* leaf = first.find_entity_by_name("leaf");
        ASSERT_TRUE(child && grandchild && leaf);
        EXPECT_EQ(child->get_parent(), root);
        EXPECT_EQ(grandchild->get_parent(), child);
        EXPECT_EQ(leaf->get_parent(), grandchild);
        EXPECT_TRUE(child->is_transparent());
        EXPECT_TRUE(leaf->is_touchable());
        EXPECT_EQ(child->get_transform()->position, glm::vec3(-1, 0, 0));
        ASSERT_NE(grandchild->find_component(ae::COMPONENT_LIGHT), nullptr);
        ae::CameraComponent* camera = first.get_entities()[1]->get_camera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->projection_type, ae::PROJECTION_ORTHOGRAPHIC);
        // The array follows the JSON viewport's x, y, w, h order.
        EXPECT_EQ(camera->viewport, (std::array<float, 4>{0.25f, 0.0f, 0.5f, 1.0f}));
        ASSERT_EQ(world.get_scenes()[1]->get_entities().size(), 1u);
        EXPECT_NE(world.get_scenes()[1]->get_entities()[0]->find_component(ae::COMPONENT_FRAME_PICTURE), nullptr);
    }
    // The records of kinds that only keep them come back as they went in.
    for (const char* kept : {"\"spotAngle\": 30", "\"castShadow\": true", "\"frameName\": \"frame_\"",
                             "\"bufferVolume\": 4", "\"y\": 90"}) {
        // These searches depend on the saver writing a key, a colon and one space; a change of
        // formatting breaks them even if the values survive.
        EXPECT_NE(original_json.find(kept), std::string::npos) << kept;
    }
}

TEST_F(WorldLoadSaveTest, JsonIsPrettyTextWithOneNulAndAnEmptyWorldRoundTrips) {
    ARWorld world;
    ASSERT_TRUE(load(world, k_fixture_world, true));
    const std::string text = save(world, true);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\0');
    // The first NUL is also the last character, so there is exactly one, and it sits at the end.
    EXPECT_EQ(text.find('\0'), text.size() - 1);
    // A newline followed by a two-space indent shows that the text is pretty-printed and not a
    // single line.
    EXPECT_NE(text.find("\n  "), std::string::npos);

    for (bool json : {true, false}) {
        SCOPED_TRACE(json ? "JSON" : "packed");
        ARWorld empty;
        // A world that was never loaded saves with an empty name and no scenes, and must read back
        // to the same bytes in both forms.
        const std::string saved = save(empty, json);
        ARWorld reloaded;
        ASSERT_TRUE(load(reloaded, saved, json));
        EXPECT_EQ(reloaded.get_name(), "");
        EXPECT_TRUE(reloaded.get_scenes().empty());
        EXPECT_EQ(reloaded.get_current_scene(), nullptr);
        EXPECT_EQ(save(reloaded, json), saved);
    }
}

TEST_F(WorldLoadSaveTest, LoadingAppendsScenesAndKeepsTheOldFirstCurrent) {
    ARWorld world;
    WorldScene* old_first = world.add_scene("old");
    world.add_scene("old2");
    // old2 is made current before the load, so the check below can show that the load moves the
    // current scene.
    world.set_current_scene_by_name("old2");
    ASSERT_TRUE(load(world, k_fixture_world, true));
    std::vector<std::string> names;
    for (WorldScene* scene : world.get_scenes()) names.push_back(scene->get_name());
    EXPECT_EQ(names, (std::vector<std::string>{"old", "old2", "first", "second"}));
    // A successful load makes the world's first scene current again, here "old", and replaces the
    // world's name.
    EXPECT_EQ(world.get_current_scene(), old_first);
    EXPECT_EQ(world.get_name(), "fixture");
}

TEST_F(WorldLoadSaveTest, SceneListOperationsKeepTheCurrentSceneListed) {
    ARWorld world;
    WorldScene* a = world.add_scene("a");
    WorldScene* b = world.add_scene("b");
    // Duplicate names are allowed: c is a separate scene also named "b", and lookups by name pick
    // the earlier one.
    WorldScene* c = world.add_scene("b");
    // Adding scenes does not choose a current one.
    EXPECT_EQ(world.get_current_scene(), nullptr);
    world.set_current_scene_by_name("b");
    EXPECT_EQ(world.get_current_scene(), b);

    WorldScene unlisted("x");
    // Neither setting nor removing a scene outside the list changes the current scene or the list.
    world.set_current_scene(&unlisted);
    world.set_current_scene_by_name("x");
    world.remove_scene(&unlisted);
    EXPECT_EQ(world.get_current_scene(), b);
    EXPECT_EQ(world.get_scenes().size(), 3u);

    // Adding an already listed scene does not list it twice.
    world.add_existing_scene(c);
    EXPECT_EQ(world.get_scenes().size(), 3u);
    WorldScene* adopted = new WorldScene("adopted");
    world.add_existing_scene(adopted);
    EXPECT_EQ(world.get_scenes().back(), adopted);

    world.remove_scene(a);  // not current
    EXPECT_EQ(world.get_current_scene(), b);
    world.remove_scene(b);  // current: the first remaining takes over
    // The list was a, b, c, adopted; removing a and then b leaves c first, so c becomes current.
    EXPECT_EQ(world.get_current_scene(), c);
    world.remove_scene(adopted);
    world.set_current_scene(c);
    world.remove_scene(c);  // the only one
    EXPECT_TRUE(world.get_scenes().empty());
    EXPECT_EQ(world.get_current_scene(), nullptr);
}

// A value the schema does not name (a newer writer's, or damage) is kept in both forms, so a world
// read from packed data still saves as JSON that loads.
TEST_F(WorldLoadSaveTest, UnnamedEnumValuesSurviveBothForms) {
    capnp::MallocMessageBuilder message;
    auto components = message.initRoot<ae::cproto::ARWorldData>().initScenes(1)[0].initEntities(1)[0].initComponents(1);
    // The message is built by hand because packed input can carry any 16-bit value for the enum.
    components[0].initLightComponent().setType(static_cast<ae::cproto::LightComponentData::LightType>(93));
    const std::string packed = packed_message(message);
    ARWorld world;
    ASSERT_TRUE(load(world, packed, false));
    const std::string json = save(world, true);
    // A value with no name is written to JSON as its number.
    EXPECT_NE(json.find("\"type\": 93"), std::string::npos);
    ARWorld reloaded;
    ASSERT_TRUE(load(reloaded, json, true));
    // Comparing the packed forms shows that the number came back through JSON unchanged.
    EXPECT_EQ(save(reloaded, false), save(world, false));
    ARWorld refused;
    // Cap'n Proto enums are unsigned 16-bit, so -1 has no encoding, and the whole load is refused.
    EXPECT_FALSE(load(refused, R"({"scenes":[{"entities":[{"components":[{"lightComponent":{"type":-1}}]}]}]})", true));
}

// Whatever the readers refuse leaves name, scenes and current scene exactly as they were; nothing
// is thrown.
TEST_F(WorldLoadSaveTest, RefusedInputLeavesTheWorldAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
        bool json;
    };
    ARWorld fixture;
    ASSERT_TRUE(load(fixture, k_fixture_world, true));
    // The fixture's packed bytes, cut in half below for the truncated case.
    const std::string packed = save(fixture, false);
    const Case cases[] = {
        {"empty JSON", "", true},
        {"unclosed object", "{", true},
        {"top-level array", "[]", true},
        {"number for text", R"({"name": 5})", true},
        {"text after the object", R"({"name": "w"} x)", true},
        {"empty packed", "", false},
        {"truncated packed", packed.substr(0, packed.size() / 2), false},
        // One segment said to hold 1000 words, followed by two.
        {"segment table beyond the bytes", pack_words({uint64_t{1000} << 32, 0, 0}), false},
        {"packed over the traversal limit", packed_over_traversal_limit(), false},
        {"an entity name that is a struct",
         packed_damaged_world([](capnp::AnyStruct::Builder entity, capnp::AnyStruct::Builder) {
             // Slot 1 is the entity's name, which now points at a struct instead of text.
             entity.getPointerSection()[1].initAsAnyStruct(1, 0);
         }),
         false},
        {"text without its terminator",
         packed_damaged_world([](capnp::AnyStruct::Builder entity, capnp::AnyStruct::Builder) {
             const kj::byte bytes[] = {'a', 'b', 'c'};
             // Cap'n Proto text must end in a NUL byte; three bytes of Data with no NUL in that
             // slot break that rule.
             entity.getPointerSection()[1].setAs<capnp::Data>(kj::arrayPtr(bytes, 3));
         }),
         false},
        {"binding children that are a struct", packed_damaged_world(children_are_a_struct), false},
        {"a child named by a struct", packed_damaged_world(second_child_named_by_a_struct), false},
    };
    ARWorld world;
    ASSERT_TRUE(load(world, k_fixture_world, true));
    // "second" is made current because a successful load would switch to the first scene, so a
    // partial load would show up here.
    world.set_current_scene_by_name("second");
    WorldScene* current = world.get_current_scene();
    // Snapshot taken through JSON, so any change to the name, scenes or tree shows as a text
    // difference.
    const std::string before = save(world, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ae::test::LogCapture log;
        EXPECT_FALSE(load(world, c.bytes, c.json));
        EXPECT_TRUE(log.contains("failed: "));  // the library's own description
        EXPECT_TRUE(log.contains("world not loaded"));
        // Because of the shared `world`, each case must leave it as it was for the next case's
        // comparison to hold.
        EXPECT_EQ(save(world, true), before);
        EXPECT_EQ(world.get_current_scene(), current);
    }
}

// An element without a kind is skipped with a log line and the rest of the entity loads. So is one
// whose record cannot be applied, in a record that did not come through the readers (which refuse
// such worlds whole); whatever it had built is freed.
TEST_F(WorldLoadSaveTest, ComponentsThatCannotBeBuiltAreSkipped) {
    {
        ae::test::LogCapture log;
        ARWorld world;
        ASSERT_TRUE(load(world,
                         R"({"scenes":[{"entities":[{"name":"e","components":[{"guiComponent":{}},)"
                         R"({"transformComponent":{"position":{"x":7,"y":5,"z":6}}}]}]}]})",
                         true));
        Entity* entity = world.get_current_scene()->get_entities().at(0);
        // Only the transform remains; the element without a kind is not counted.
        ASSERT_EQ(entity->get_components().size(), 1u);
        EXPECT_EQ(entity->get_transform()->position, glm::vec3(7, 5, 6));
        EXPECT_TRUE(log.contains("component record of type 12 skipped"));
    }
    for (Damage damage : {children_are_a_struct, second_child_named_by_a_struct}) {
        ae::test::LogCapture log;
        capnp::MallocMessageBuilder message;
        build_damaged_world(message, damage);
        // The Entity is built straight from the reader, bypassing ARWorld::load, whose readers
        // refuse these same messages outright.
        Entity entity(message.getRoot<ae::cproto::ARWorldData>().asReader().getScenes()[0].getEntities()[0]);
        EXPECT_EQ(entity.get_name(), "e");
        // The damaged binding is dropped, along with any child the second damage had built first,
        // leaving just the transform.
        ASSERT_EQ(entity.get_components().size(), 1u);
        EXPECT_EQ(entity.get_transform()->position.x, 7.0f);
        EXPECT_TRUE(log.contains("component record of type 3 skipped"));
    }
}

}  // namespace

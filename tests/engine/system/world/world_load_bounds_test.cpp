// A world file is case content: a few kilobytes of it must not make the engine build without end.
// One load takes a bounded number of scenes, entities and components, refusing more whole, and a
// loaded component costs memory in proportion to its record.
#include <capnp/message.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/utils/data_buffer.h"
#include "engine/system/world/ar_world.h"
#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/world_data_codec.h"
#include "engine/system/world/world_scene.h"
#include "support/engine_state.h"
#include "support/test_support.h"
#include "world_test_host.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its malloc replaces the C library's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using ae::ARWorld;

bool load(ARWorld& world, const std::string& bytes, bool json) {
    ae::DataBuffer buffer;
    buffer.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return world.load(buffer, json);
}

// Bytes the process holds on the heap now.
size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// `entities` entities of `components` empty transform records each, as JSON text.
std::string json_world(uint64_t entities, uint64_t components) {
    std::string component_list;
    for (uint64_t c = 0; c < components; ++c) component_list += c ? ",{\"transformComponent\":{}}" : "{\"transformComponent\":{}}";
    std::string text = R"({"name":"hostile","scenes":[{"name":"s","entities":[)";
    for (uint64_t e = 0; e < entities; ++e) {
        text += e ? "," : "";
        text += "{\"components\":[" + component_list + "]}";
    }
    return text + "]}]}";
}

// A packed record shaped by `fill`: each empty element packs to a few bytes.
std::string packed_world(const std::function<void(ae::cproto::ARWorldData::Builder)>& fill) {
    capnp::MallocMessageBuilder message;
    auto root = message.initRoot<ae::cproto::ARWorldData>();
    root.setName("hostile");
    fill(root);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ae::write_packed_world(message, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// One binding per level, `depth` levels down, so that entities hide in children.
void nest(ae::cproto::EntityData::Builder entity, int depth, unsigned width) {
    if (depth == 0) return;
    auto children = entity.initComponents(1)[0].initBindingComponent().initChildren(width);
    for (auto child : children) nest(child, depth - 1, width);
}

class WorldLoadBoundsTest : public ae::test::WorldTest {
protected:
    WorldLoadBoundsTest() { ae::test::enable_log_levels({LEVEL_ERROR}); }
};

TEST_F(WorldLoadBoundsTest, AWorldBeyondTheBoundsOfOneLoadIsRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
        bool json;
    };
    const Case cases[] = {
        {"components past the bound in 1.6 KB packed",
         packed_world([](ae::cproto::ARWorldData::Builder root) {
             root.initScenes(1)[0].initEntities(1)[0].initComponents(ae::k_world_max_components + 1);
         }),
         false},
        {"entities past the bound in JSON", json_world(ae::k_world_max_entities + 1, 0), true},
        {"components past the bound in JSON, spread over entities",
         json_world(ae::k_world_max_entities, ae::k_world_max_components / ae::k_world_max_entities + 1), true},
        {"entities past the bound among binding children",
         packed_world([](ae::cproto::ARWorldData::Builder root) { nest(root.initScenes(1)[0].initEntities(1)[0], 4, 10); }),
         false},
        {"scenes past the bound",
         packed_world([](ae::cproto::ARWorldData::Builder root) { root.initScenes(ae::k_world_max_scenes + 1); }),
         false},
    };
    ARWorld world;
    ASSERT_TRUE(load(world, R"({"name":"kept","scenes":[{"name":"s","entities":[{"name":"e"}]}]})", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ae::test::LogCapture log;
        EXPECT_FALSE(load(world, c.bytes, c.json));
        EXPECT_TRUE(log.contains("world refused: more than"));
        EXPECT_EQ(world.get_name(), "kept");
        ASSERT_EQ(world.get_scenes().size(), 1u);
        EXPECT_EQ(world.get_current_scene()->get_entities().size(), 1u);
    }
    // At the bounds a world still loads.
    ARWorld full;
    EXPECT_TRUE(load(full, json_world(ae::k_world_max_entities / 8, 8), true));
    EXPECT_EQ(full.get_current_scene()->get_entities().size(), ae::k_world_max_entities / 8);
}

TEST_F(WorldLoadBoundsTest, ALoadedComponentCostsMemoryInProportionToItsRecord) {
    const uint64_t count = 8192;
    const std::string bytes = packed_world([count](ae::cproto::ARWorldData::Builder root) {
        root.initScenes(1)[0].initEntities(1)[0].initComponents(static_cast<unsigned>(count));
    });
    const size_t before = heap_in_use();
    {
        ARWorld world;
        ASSERT_TRUE(load(world, bytes, false));
        const size_t per_component = (heap_in_use() - before) / count;
        // The component, its working fields and a record of a few words: far below a page each.
        EXPECT_LT(per_component, 2048u);
    }
}

}  // namespace

/*
 * Pins the world record schema and the codec built on it: Cap'n Proto type ids, struct layouts and
 * schema defaults, then decode_world_json, encode_world_json, write_packed_world and
 * read_packed_world. Decoding returns a MallocMessageBuilder owned by the caller, or null after
 * logging a failure; no case here expects an exception. The round-trip tests read each copy
 * through only_entity, which walks to the first entity of the first scene.
 */
#include "engine/system/world/world_data_codec.h"

#include <capnp/message.h>
#include <capnp/schema.h>
#include <gtest/gtest.h>

#include "engine/system/world/schema/arworld_data.cpb.h"
#include "engine/system/world/schema/render_settings.cpb.h"
#include "support/test_support.h"

namespace {

using namespace ae::cproto;

// Type ids follow from the file ids and the names alone, so a stored world names its types the
// same way in every build.
TEST(WorldRecordsTest, TypeIdsFollowFromTheFileIds) {
    EXPECT_EQ(capnp::typeId<CPVec2>(), 0xc994eba18b355fd3ull);
    EXPECT_EQ(capnp::typeId<EntityData>(), 0xd2576083a4a7fd32ull);
    EXPECT_EQ(capnp::typeId<ARWorldData>(), 0xcbd9c69572b9167dull);
}

TEST(WorldRecordsTest, RecordsAreLaidOutAsStoredWorldsExpect) {
    // Each case gives a struct, its data-section size in 64-bit words and its pointer count;
    // stored records are read against exactly this layout.
    struct Case {
        capnp::StructSchema schema;
        unsigned data_words;
        unsigned pointers;
    };
    const Case cases[] = {
        {capnp::Schema::from<CameraComponentData>(), 5, 0},
        {capnp::Schema::from<LightComponentData>(), 3, 2},
        {capnp::Schema::from<FramePictureComponentData>(), 3, 2},
        {capnp::Schema::from<HudComponentData>(), 4, 0},
        {capnp::Schema::from<EntityData>(), 1, 2},
        {capnp::Schema::from<ComponentDataUnion>(), 1, 1},
        {capnp::Schema::from<SceneData>(), 0, 2},
        {capnp::Schema::from<ARWorldData>(), 0, 2},
    };
    for (const Case& c : cases) {
        // The trace tags failures with the struct's short name, because all the cases share one
        // loop.
        SCOPED_TRACE(c.schema.getShortDisplayName().cStr());
        const auto node = c.schema.getProto().getStruct();
        EXPECT_EQ(node.getDataWordCount(), c.data_words);
        EXPECT_EQ(node.getPointerCount(), c.pointers);
    }
    const auto light = capnp::Schema::from<LightComponentData>();
    // castShadow is a bool, so its slot offset counts bits: bit 16 of the data section.
    EXPECT_EQ(light.getFieldByName("castShadow").getProto().getSlot().getOffset(), 16u);
    const auto hud = capnp::Schema::from<HudComponentData>();
    // For a float field the offset counts 32-bit slots, so offset 6 starts at byte 24, the last of
    // the four data words.
    EXPECT_EQ(hud.getFieldByName("sceenWidhtRatio").getProto().getSlot().getOffset(), 6u);
    const auto component = capnp::Schema::from<ComponentDataUnion>();
    EXPECT_EQ(component.getUnionFields().size(), 13u);
    // The union's 16-bit tag sits in the first slot of the data section.
    EXPECT_EQ(component.getProto().getStruct().getDiscriminantOffset(), 0u);
    // Cap'n Proto numbers union members from 0 in declaration order, so 12 makes guiComponent the
    // last of the 13.
    EXPECT_EQ(component.getFieldByName("guiComponent").getProto().getDiscriminantValue(), 12u);
}

TEST(WorldRecordsTest, EmptyRecordsReadTheDefaults) {
    // A default-constructed Reader points at no data, so every getter returns the schema default.
    const CameraComponentData::Reader camera;
    EXPECT_EQ(camera.getType(), CameraComponentData::ProjectionType::PERSPECTIVE);
    EXPECT_FLOAT_EQ(camera.getFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.getSize(), 1.0f);
    EXPECT_FLOAT_EQ(camera.getZNear(), 0.1f);
    EXPECT_FLOAT_EQ(camera.getZFar(), 10000.0f);
    const auto viewport = camera.getViewport();
    EXPECT_EQ(std::vector<float>({viewport.getX(), viewport.getY(), viewport.getW(), viewport.getH()}),
              std::vector<float>({0, 0, 1, 1}));

    const CPColor::Reader color;
    EXPECT_EQ(std::vector<float>({color.getR(), color.getG(), color.getB(), color.getA()}),
              std::vector<float>({1, 1, 1, 1}));
    // The light's colour uses the same all-ones default, alpha included.
    EXPECT_EQ(LightComponentData::Reader().getColor().getA(), 1.0f);

    const FramePictureComponentData::Reader frames;
    EXPECT_EQ(frames.getBufferVolume(), 10u);
    EXPECT_EQ(frames.getRate(), 1);
    const HudComponentData::Reader hud;
    EXPECT_EQ(std::vector<float>({hud.getObjectWidthPx(), hud.getObjectHeightPx(), hud.getSceenWidhtRatio(),
                                  hud.getSceenHeightRatio()}),
              std::vector<float>({1, 1, 1, 1}));

    const EntityData::Reader entity;
    EXPECT_TRUE(entity.getVisible());
    EXPECT_FALSE(entity.getTransparent());
    EXPECT_FALSE(entity.getTouchable());
    EXPECT_EQ(std::string(SceneData::Reader().getName().cStr()), "unnamed_scene");

    const TransformComponentData::Reader transform;
    // Scale defaults to 1 on each axis, so the sum is 3; position and rotation default to 0.
    EXPECT_EQ(transform.getScale().getX() + transform.getScale().getY() + transform.getScale().getZ(), 3.0f);
    EXPECT_EQ(transform.getPosition().getX(), 0.0f);
    EXPECT_EQ(transform.getRotation().getZ(), 0.0f);

    const auto shadow = RenderSettings::Reader().getShadow();
    EXPECT_EQ(shadow.getShadowMapSize().getX(), 1024);
    EXPECT_EQ(shadow.getShadowMapSize().getY(), 1024);
    EXPECT_EQ(shadow.getShadowFrustumSize().getX(), 1000);
}

// The world must hold at least one scene with at least one entity; the returned reader is valid
// only while message lives.
EntityData::Reader only_entity(capnp::MallocMessageBuilder& message) {
    return message.getRoot<ARWorldData>().asReader().getScenes()[0].getEntities()[0];
}

TEST(WorldRecordsTest, JsonNamesUnionMembersAndKeepsUnwrittenDefaults) {
    // JSON names a union member by its field name, and a field absent from the text keeps its
    // default.
    auto message = ae::decode_world_json(R"({"scenes":[{"entities":[{"components":[
        {"transformComponent":{"position":{"x":1}}},
        {"cameraComponent":{"fov":45,"viewport":{"w":0.5}}}]}]}]})");
    ASSERT_TRUE(message);
    const auto components = only_entity(*message).getComponents();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].which(), ComponentDataUnion::TRANSFORM_COMPONENT);
    EXPECT_EQ(components[1].which(), ComponentDataUnion::CAMERA_COMPONENT);
    EXPECT_EQ(components[0].getTransformComponent().getPosition().getX(), 1.0f);
    // Only position.x was written, so scale.y reads the schema default of 1.
    EXPECT_EQ(components[0].getTransformComponent().getScale().getY(), 1.0f);
    const auto camera = components[1].getCameraComponent();
    EXPECT_EQ(camera.getFov(), 45.0f);
    EXPECT_FLOAT_EQ(camera.getZNear(), 0.1f);
    const auto viewport = camera.getViewport();
    // Only w was written, so x, y and h keep 0, 0 and 1.
    EXPECT_EQ(std::vector<float>({viewport.getX(), viewport.getY(), viewport.getW(), viewport.getH()}),
              std::vector<float>({0, 0, 0.5f, 1}));
    // The scene has no name in the JSON, so it reads the default name.
    EXPECT_EQ(std::string(message->getRoot<ARWorldData>().getScenes()[0].getName().cStr()), "unnamed_scene");
}

TEST(WorldRecordsTest, BothEncodingsRoundTripAWorld) {
    // The light's enum is written as its name, "spot".
    auto message = ae::decode_world_json(R"({"name":"w","scenes":[{"name":"s","entities":[
        {"name":"e","touchable":true,"components":[{"lightComponent":{"type":"spot","castShadow":true}},
        {"animationComponent":{"animations":[{"name":"walk","endFrame":30}]}}]}]}]})");
    ASSERT_TRUE(message);

    std::string json;
    ASSERT_TRUE(ae::encode_world_json(*message, json));
    EXPECT_NE(json.find("\n"), std::string::npos) << "encoding is pretty-printed";
    // Decoding the encoder's own output closes the JSON loop.
    auto from_json = ae::decode_world_json(json);
    ASSERT_TRUE(from_json);

    std::vector<uint8_t> packed;
    ASSERT_TRUE(ae::write_packed_world(*message, packed));
    auto from_packed = ae::read_packed_world(packed.data(), packed.size());
    ASSERT_TRUE(from_packed);

    // Both copies are checked against the same values, so a field or enum lost by either encoding
    // fails here.
    for (capnp::MallocMessageBuilder* copy : {from_json.get(), from_packed.get()}) {
        const auto world = copy->getRoot<ARWorldData>().asReader();
        EXPECT_EQ(std::string(world.getName().cStr()), "w");
        const auto entity = only_entity(*copy);
        EXPECT_EQ(std::string(entity.getName().cStr()), "e");
        EXPECT_TRUE(entity.getTouchable());
        const auto light = entity.getComponents()[0].getLightComponent();
        EXPECT_EQ(light.getType(), LightComponentData::LightType::SPOT);
        EXPECT_TRUE(light.getCastShadow());
        const auto walk = entity.getComponents()[1].getAnimationComponent().getAnimations()[0];
        EXPECT_EQ(std::string(walk.getName().cStr()), "walk");
        EXPECT_EQ(walk.getEndFrame(), 30u);
    }
}

TEST(WorldRecordsTest, MalformedJsonIsRefusedWithoutThrowing) {
    // Each input fails for a different reason: text after the value, the wrong top-level type, the
    // wrong value type, an enum name the schema lacks, and no text at all.
    const char* const inputs[] = {
        R"({"name":"w"} trailing)",  // text after the value
        R"([{"name":"w"}])",         // a top-level array
        R"({"name":5})",             // a number where text belongs
        R"({"scenes":[{"entities":[{"components":[{"cameraComponent":{"type":"fisheye"}}]}]}]})",
        "",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        ae::test::LogCapture log;
        std::unique_ptr<capnp::MallocMessageBuilder> message;
        // Decoding reports failure by returning null and logging, not by throwing.
        EXPECT_NO_THROW(message = ae::decode_world_json(input));
        EXPECT_FALSE(message);
        EXPECT_TRUE(log.contains("world JSON decoding failed"));
    }
}

TEST(WorldRecordsTest, TruncatedPackedStreamIsRefused) {
    auto message = ae::decode_world_json(R"({"name":"a world with a name long enough to pack"})");
    ASSERT_TRUE(message);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(ae::write_packed_world(*message, packed));
    // The kept lengths are nothing, a few bytes, half, and all but the last byte.
    for (size_t keep : {size_t{0}, size_t{3}, packed.size() / 2, packed.size() - 1}) {
        SCOPED_TRACE(keep);
        ae::test::LogCapture log;
        EXPECT_FALSE(ae::read_packed_world(packed.data(), keep));
        EXPECT_TRUE(log.contains("packed world reading failed"));
    }
    // A null pointer with a nonzero size is refused as well.
    EXPECT_FALSE(ae::read_packed_world(nullptr, 8));
}

// The reader's traversal bound keeps a small hostile file from making us walk gigabytes: a world
// of 4,194,305 empty scenes (two words each) packs to a few kilobytes yet exceeds it.
TEST(WorldRecordsTest, PackedWorldBeyondTheTraversalLimitIsRefused) {
    capnp::MallocMessageBuilder big;
    // From the layout table, a SceneData element is two pointer words with no data section, so
    // half the limit plus one elements fills more words than the limit allows.
    big.initRoot<ARWorldData>().initScenes(ae::k_world_traversal_limit_words / 2 + 1);
    std::vector<uint8_t> packed;
    // Writing has no such bound, so the oversized message still packs.
    ASSERT_TRUE(ae::write_packed_world(big, packed));
    ae::test::LogCapture log;
    std::unique_ptr<capnp::MallocMessageBuilder> message;
    // The bound trips while reading and surfaces as a null result with a log line.
    EXPECT_NO_THROW(message = ae::read_packed_world(packed.data(), packed.size()));
    EXPECT_FALSE(message);
    EXPECT_TRUE(log.contains("packed world reading failed"));
}

}  // namespace

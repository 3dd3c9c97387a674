/*
 * Tests NodeInitialData, the description parsed from one "nodeList" element, together with
 * node_type_from_string. Parsing has two stages: create reads only what shapes the tree, detaches
 * the "children" array and leaves each child's element in that child's _pending_json, and complete
 * reads everything else and releases the element. describe runs both stages the way the scene
 * loader does; most field checks sit in one parameterised table. The other tests cover recorded
 * messages, the two stages apart, copying, retagging, lookup by name, shadow keys written to the
 * world host's settings and button texture names.
 */
#include "engine/loader/node_initial_data.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/loader/scene_load_fixture.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/schema/setting_manager_data.cpb.h"
#include "support/recording_port.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace ae {
namespace {

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

Json parse(const std::string& text) {
    Json json(cJSON_Parse(text.c_str()));
    EXPECT_NE(json, nullptr) << text;
    return json;
}

// Both stages, as the scene loader runs them on one "nodeList" element.
std::shared_ptr<NodeInitialData> describe(const std::string& text) {
    cJSON* entry = cJSON_Parse(text.c_str());
    EXPECT_NE(entry, nullptr) << text;
    auto data = NodeInitialData::create(entry);
    // The description takes the parsed element over; complete reads it and clears _pending_json,
    // as the table test checks, so nothing here frees it.
    data->_pending_json = entry;
    data->complete();
    return data;
}

// Words are trimmed and matched regardless of case; an unknown word and a null pointer both give
// NODE_UNKNOWN.
TEST(NodeTypeTest, WordsAreTrimmedAndCaseBlind) {
    EXPECT_EQ(node_type_from_string("GLTF "), NODE_GLTF);
    EXPECT_EQ(node_type_from_string("directlight"), NODE_DIRECT_LIGHT);
    EXPECT_EQ(node_type_from_string("webview"), NODE_WEBVIEW);
    EXPECT_EQ(node_type_from_string("lamp"), NODE_UNKNOWN);
    EXPECT_EQ(node_type_from_string(nullptr), NODE_UNKNOWN);
}

struct DescriptionCase {
    const char* name;
    const char* entry;
    std::function<void(const NodeInitialData&)> check;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionTable : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTable, Parses) {
    // A RecordingPort lives through each case; the record test uses one to collect what a
    // description sends.
    test::RecordingPort port;
    auto data = describe(GetParam().entry);
    GetParam().check(*data);
    EXPECT_EQ(data->_pending_json, nullptr);
    ASSERT_NE(data->_material, nullptr) << "every completed description has a material";
}

// A pod keeps its batch count and a light's is dropped; "visible" hides the node when it is 0 and
// also when it is not a number, as "yes" is.
const DescriptionCase k_description_cases[] = {
    {"NoTypeIs24", R"({"name":"a"})", [](const NodeInitialData& d) { EXPECT_EQ(d._type, NODE_UNKNOWN); }},
    {"GltfWithTrailingBlank", R"({"type":"GLTF "})", [](const NodeInitialData& d) { EXPECT_EQ(d._type, 19); }},
    {"LightKeepsNoBatch", R"({"type":"directLight","batchNum":3})",
     [](const NodeInitialData& d) { EXPECT_EQ(d._batch_num, 0); }},
    {"PodKeepsBatch", R"({"type":"pod","batchNum":3})", [](const NodeInitialData& d) { EXPECT_EQ(d._batch_num, 3); }},
    {"PodGuidanceName",
     R"({"type":"pod","name":"car","offScreenGuidanceNodeConfig":{"offScreenGuidanceTarget":1,"podsubNodeName":"wheel"}})",
     [](const NodeInitialData& d) {
         // A pod's guidance node is its name and the sub-node name joined by an underscore; a gltf
         // keeps its own name alone.
         EXPECT_EQ(d._guidance_node_name, "car_wheel");
         EXPECT_TRUE(d._is_guidance_target);
     }},
    {"GltfGuidanceName", R"({"type":"gltf","name":"car","offScreenGuidanceNodeConfig":{"podsubNodeName":"wheel"}})",
     [](const NodeInitialData& d) { EXPECT_EQ(d._guidance_node_name, "car"); }},
    {"VisibleByDefault", R"({"type":"plane"})", [](const NodeInitialData& d) { EXPECT_TRUE(d._visible); }},
    {"VisibleZeroHides", R"({"visible":0})", [](const NodeInitialData& d) { EXPECT_FALSE(d._visible); }},
    {"VisibleStringHides", R"({"visible":"yes"})", [](const NodeInitialData& d) { EXPECT_FALSE(d._visible); }},
    {"DefaultsKept", R"({})",
     [](const NodeInitialData& d) {
         // With none of the keys given: touch zone 120, minimum scale 0.0001, record 1, and every
         // sub-node both casts and receives shadows.
         EXPECT_EQ(d._touch_zone, 120);
         EXPECT_FLOAT_EQ(d._min_scale, 0.0001f);
         EXPECT_EQ(d._record, 1);
         EXPECT_TRUE(d._all_drop_shadow);
         EXPECT_TRUE(d._all_receive_shadow);
     }},
    {"EmptyScreenRatio", R"({"hudDisplay":{"screenRatio":{}}})",
     [](const NodeInitialData& d) {
         // An empty screenRatio still marks the HUD display present, with a 1 x 1 object, zero
         // ratios and depth 19000.
         EXPECT_TRUE(d._hud_display.present);
         EXPECT_FLOAT_EQ(d._hud_display.object_width_px, 1.0f);
         EXPECT_FLOAT_EQ(d._hud_display.object_height_px, 1.0f);
         EXPECT_EQ(d._hud_display.screen_width_ratio, 0.0);
         EXPECT_EQ(d._hud_display.screen_height_ratio, 0.0);
         EXPECT_EQ(d._hud_display.depth_position, 19000.0);
     }},
    {"HudElementNotObjectIsPresent", R"({"hudElement":3})",
     [](const NodeInitialData& d) {
         // A hudElement that is not an object still counts as present, just without a ratio.
         EXPECT_TRUE(d._hud_element.present);
         EXPECT_FALSE(d._hud_element.has_ratio);
     }},
    {"FramePathWithSlash",
     R"({"framePictureSuppl":{"picturePath":"frames/","pictureName":"f","bufferVolume":100,"fps":0}})",
     [](const NodeInitialData& d) {
         // Folder and picture name are joined with exactly one slash, whether or not the folder
         // ends in one; bufferVolume 100 comes out as 10, and fps 0 as -1 with a frame interval of
         // 0.
         EXPECT_EQ(d._frame_picture.path, "frames/f");
         EXPECT_EQ(d._frame_picture.buffer_volume, 10);
         EXPECT_EQ(d._frame_picture.fps, -1);
         EXPECT_EQ(d._frame_picture.frame_interval, 0);
     }},
    {"FramePathWithoutSlash", R"({"framePictureSuppl":{"picturePath":"frames","pictureName":"f","fps":24}})",
     [](const NodeInitialData& d) {
         EXPECT_EQ(d._frame_picture.path, "frames/f");
         EXPECT_EQ(d._frame_picture.fps, 24);
     }},
    {"ShadowListOnly", R"({"shadow":{"shadowDroppingSubNodeList":["wheel"]}})",
     [](const NodeInitialData& d) {
         // Only the listed sub-nodes cast, and a list of casters makes no sub-node a receiver.
         EXPECT_TRUE(d.is_shadow_caster("wheel"));
         EXPECT_FALSE(d.is_shadow_caster("body"));
         EXPECT_FALSE(d.is_shadow_receiver("wheel"));
     }},
    {"LightAngleAndColor", R"({"type":"spotLight","lightNodeSuppl":{"angle":30.9,"color":"255,0,0"}})",
     [](const NodeInitialData& d) {
         // The angle is cut to a whole number, 30.9 to 30, colour channels are scaled so that 255
         // gives 1.0, and each key read sets its bit in _light_fields.
         EXPECT_EQ(d._light_angle, 30);
         EXPECT_FLOAT_EQ(d._color.x, 1.0f);
         EXPECT_FLOAT_EQ(d._color.y, 0.0f);
         EXPECT_TRUE(d._light_fields & LIGHT_FIELD_COLOR);
         EXPECT_TRUE(d._light_fields & LIGHT_FIELD_ANGLE);
     }},
    {"EnvLightNineColors", R"({"type":"envLight","lightNodeSuppl":{"color":"1,2,3,4,5,6,7,8,9"}})",
     [](const NodeInitialData& d) {
         // An environment light keeps its nine numbers as written, so 9 stays 9.0, and they do not
         // count as the colour field.
         EXPECT_FLOAT_EQ(d._env_color[8], 9.0f);
         EXPECT_FALSE(d._light_fields & LIGHT_FIELD_COLOR);
     }},
    {"CameraEmptySupplement", R"({"type":"camera","cameraNodeSuppl":{}})",
     [](const NodeInitialData& d) {
         // An empty camera supplement leaves fov and both clip planes at 0 and builds no view
         // matrix.
         EXPECT_EQ(d._fov, 0.0f);
         EXPECT_EQ(d._z_near, 0.0f);
         EXPECT_EQ(d._z_far, 0.0f);
         EXPECT_FALSE(d._has_view_matrix);
     }},
    {"CameraLookAt",
     R"({"type":"camera","cameraNodeSuppl":{"fov":60,"cameraDefaultLookAt":{"eyePos":"0,0,10","centerPos":"0,0,0","upDirection":"0,1,0"}}})",
     [](const NodeInitialData& d) {
         // The eye is at (0, 0, 10), so the inverse of the view matrix is the camera's placement,
         // whose translation has z 10.
         EXPECT_TRUE(d._has_view_matrix);
         EXPECT_FLOAT_EQ(d._view_matrix.inverse().w.z, 10.0f);
     }},
    {"GltfPhysicsSupplementWins", R"({"type":"gltf","physical":1,"physicsSuppl":{"enableDynamicMesh":1}})",
     [](const NodeInitialData& d) {
         // For a gltf, a physicsSuppl leaves physics off even with "physical": 1, while its
         // enableDynamicMesh is still read.
         EXPECT_FALSE(d._enable_physics);
         EXPECT_TRUE(d._enable_dynamic_mesh);
     }},
    {"ButtonTextures",
     R"({"type":"button","material":{"common":{"textureList":[{"textureName":"n.png","hoverTextureName":"h.png"}]}}})",
     [](const NodeInitialData& d) {
         // Texture names come from the first textureList entry, and an absent activeTextureName
         // stays empty.
         EXPECT_EQ(d._texture_name, "n.png");
         EXPECT_EQ(d._hover_texture_name, "h.png");
         EXPECT_EQ(d._active_texture_name, "");
     }},
    {"MaterialExtendFirstKeyStays", R"({"materialExtend":{"m":{"shininess":5},"M2":{"roughness":0.1},"x":3}})",
     [](const NodeInitialData& d) {
         // Only members that are objects become extends: "x": 3 is skipped, which leaves "m" and
         // "M2".
         ASSERT_EQ(d._material_extend.size(), 2u);
         EXPECT_FLOAT_EQ(d._material_extend.at("m").shininess, 5.0f);
     }},
    {"PodClips", R"({"type":"pod","podAnimationList":[{"animationName":"run","startFrame":2,"endFrame":9.7},{}]})",
     [](const NodeInitialData& d) {
         // An empty clip object still becomes a clip, and endFrame 9.7 is cut to 9.
         ASSERT_EQ(d._animation_list.size(), 2u);
         EXPECT_EQ(d._animation_list[0].name, "run");
         EXPECT_EQ(d._animation_list[0].end_frame, 9);
     }},
};

INSTANTIATE_TEST_SUITE_P(Entries, DescriptionTable, testing::ValuesIn(k_description_cases),
                         [](const testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

TEST(NodeDescriptionTest, RecordSendsOnlyWhenNotZero) {
    struct Case {
        const char* entry;
        int record;
        size_t messages;
    };
    // Without a "record" key the value is 1 but nothing is sent; only an explicit non-zero record
    // sends one message, and record 0 sends none.
    for (const Case& c : {Case{R"({})", 1, 0}, Case{R"({"record":1})", 1, 1}, Case{R"({"record":0})", 0, 0}}) {
        test::RecordingPort port;
        auto data = describe(c.entry);
        EXPECT_EQ(data->_record, c.record) << c.entry;
        ASSERT_EQ(port.sent.size(), c.messages) << c.entry;
        if (c.messages) {
            EXPECT_EQ(port.sent[0].type, 1901);
            EXPECT_EQ(port.sent[0].data.get_int_or("action", 0), 1101);
        }
    }
}

TEST(NodeDescriptionTest, TreeStageLeavesChildrenPendingUntilComplete) {
    // The second child is a number, not an object.
    Json entry = parse(R"({"name":"p","type":"group","touchZone":7,"children":[{"name":"c","touchZone":9},5]})");
    auto data = NodeInitialData::create(entry.get());
    EXPECT_EQ(data->_touch_zone, 120) << "the tree stage reads only what shapes the tree";
    ASSERT_EQ(data->_children.size(), 2u);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(entry.get(), "children")), 0) << "children are detached";
    // A child that is not an object still gets a description, of unknown type.
    EXPECT_EQ(data->_children[1]->_type, NODE_UNKNOWN);
    ASSERT_NE(data->_children[0]->_pending_json, nullptr);
    data->_children[0]->complete();
    EXPECT_EQ(data->_children[0]->_touch_zone, 9);
    data->_children[0]->complete();  // a second completion reads nothing again
    EXPECT_EQ(data->_children[0]->_touch_zone, 9);
}

TEST(NodeDescriptionTest, RetagAndFindByName) {
    // The raw string uses the delimiter j because the names hold parentheses.
    Json entry = parse(R"j({"name":"door(a)","children":[{"name":"door","children":[{"name":"knob"}]},{"name":"knob"}]})j");
    auto root = NodeInitialData::create(entry.get());
    auto first = NodeInitialData::find_by_name(root, "knob");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, root->_children[0]->_children[0]) << "depth first: the grandchild comes before the second child";
    // Lookup by name is case-sensitive.
    EXPECT_EQ(NodeInitialData::find_by_name(root, "Knob"), nullptr);
    // The root's bracketed tag is replaced, door(a) becoming door(b), and every descendant gets
    // the tag as a "(b)" prefix.
    root->retag("b");
    EXPECT_EQ(root->_name, "door(b)");
    EXPECT_EQ(root->_children[0]->_name, "(b)door");
    EXPECT_EQ(root->_children[0]->_children[0]->_name, "(b)knob");
}

TEST(NodeDescriptionTest, CopyOwnsItsMaterialAndChildrenAndDropsPhysics) {
    auto source = describe(R"({"type":"gltf","name":"m","physical":1,"children":[{"name":"c"}]})");
    // The child is completed too, so the copy is made from full descriptions.
    source->_children[0]->complete();
    ASSERT_TRUE(source->_enable_physics);
    NodeInitialData copy(*source);
    // The copy turns physics off, owns a material and child objects of its own, and has no element
    // pending.
    EXPECT_FALSE(copy._enable_physics);
    ASSERT_NE(copy._material, nullptr);
    EXPECT_NE(copy._material, source->_material);
    ASSERT_EQ(copy._children.size(), 1u);
    EXPECT_NE(copy._children[0], source->_children[0]);
    EXPECT_EQ(copy._children[0]->_name, "c");
    EXPECT_EQ(copy._pending_json, nullptr);
}

TEST(NodeDescriptionTest, DescriptionDestroyedPartialFreesItsJson) {
    // Leak-checked: a child never completed still frees the element it owns.
    Json entry = parse(R"({"children":[{"name":"never","children":[{"name":"built"}]}]})");
    auto data = NodeInitialData::create(entry.get());
    EXPECT_NE(data->_children[0]->_pending_json, nullptr);
}

TEST(NodeDescriptionTest, LightShadowKeysGoToTheSettingsWithSidesClamped) {
    // The host provides the render settings that the light's shadow keys are written to; it is
    // unset at the end, before it goes out of scope.
    test::LoaderWorldHost host;
    set_world_host(&host);
    // Warnings are let through so the capture sees the clamp message.
    test::enable_log_levels({LEVEL_WARN});
    test::LogCapture log;
    describe(R"({"type":"spotLight","name":"sun","lightNodeSuppl":{"shadowMapSize":"70000,512","shadowBias":-0.01,"shadowFarPlane":50}})");
    auto shadow = host.get_render_settings()->getRoot<cproto::SettingManagerData>().getRenderSettings().getShadow();
    EXPECT_EQ(shadow.getShadowMapSize().getX(), 8192) << "a side past the largest map is clamped, not wrapped";
    EXPECT_EQ(shadow.getShadowMapSize().getY(), 512);
    EXPECT_FLOAT_EQ(shadow.getShadowBias(), -0.01f);
    EXPECT_FLOAT_EQ(shadow.getShadowFarPlane(), 50.0f);
    EXPECT_TRUE(log.contains("shadow map side 70000 clamped to 8192"));
    set_world_host(nullptr);
}

TEST(NodeDescriptionTest, ButtonTextureNameNeedsTheWholePath) {
    Json entry = parse(R"({"material":{"common":{"textureList":[{"textureName":7}]}}})");
    // A textureName that is not a string and a null element both give an empty name.
    EXPECT_EQ(button_texture_name(entry.get(), "textureName"), "");
    EXPECT_EQ(button_texture_name(nullptr, "textureName"), "");
}

}  // namespace
}  // namespace ae

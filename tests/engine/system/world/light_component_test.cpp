// The light component: its record, what it queues each frame, and the shadow set-up it does for
// the renderer's shared record (map, light-space projection, settings, material).
#include "engine/system/world/light_component.h"

#include <gtest/gtest.h>

#include <capnp/message.h>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/schema/setting_manager_data.cpb.h"
#include "engine/system/world/transform_component.h"
#include "world_render_fixture.h"
#include "world_test_host.h"

namespace ae::test {
namespace {

using SampleType = cproto::RenderSettings::ShadowSampleType;

// add_component returns the base component, and the cast relies on the type id having made a
// light.
LightComponent* add_light(Entity& entity) {
    return static_cast<LightComponent*>(entity.add_component(COMPONENT_LIGHT));
}

// Tests of the component alone, on an entity that has no transform unless a test adds one.
class LightComponentTest : public WorldTest {
protected:
    Entity entity{"light"};
};

TEST_F(LightComponentTest, RecordFillsTheBlockAndTypesBeyondTheRecordsAreKept) {
    LightComponent* light = add_light(entity);
    ASSERT_NE(light, nullptr);
    // The builder writes straight into the component's record, and apply_data copies the record
    // into params.
    auto data = light->get_data();
    data.setType(cproto::LightComponentData::LightType::SPOT);
    data.setIntensity(2.5f);
    data.setDecay(0.5f);
    data.setRange(40.0f);
    data.setSpotAngle(25.0f);
    data.setCastShadow(true);
    data.getDirection().setY(-1.0f);
    data.getColor().setG(0.25f);
    // penumbra is set only on params, to show that apply_data leaves alone the fields the record
    // lacks.
    light->params.penumbra = 0.3f;
    light->apply_data();
    EXPECT_EQ(light->params.type, uint8_t(LightType::Spot));
    EXPECT_EQ(light->params.intensity, 2.5f);
    EXPECT_EQ(light->params.decay, 0.5f);
    EXPECT_EQ(light->params.range, 40.0f);
    EXPECT_EQ(light->params.spot_angle, 25.0f);
    EXPECT_TRUE(light->params.cast_shadow);
    EXPECT_EQ(light->params.direction[1], -1.0f);
    EXPECT_EQ(light->params.color[1], 0.25f);
    // Fields the record does not carry stay.
    EXPECT_EQ(light->params.penumbra, 0.3f);

    // A type the record cannot name is ignored.
    data.setType(static_cast<cproto::LightComponentData::LightType>(7));
    light->apply_data();
    EXPECT_EQ(light->params.type, uint8_t(LightType::Spot));

    // A probe written back leaves the record's type; a hemisphere light writes its own.
    data.setType(cproto::LightComponentData::LightType::POINT);
    // The record has no value for a spherical-harmonics probe, so write_back leaves the type at
    // POINT while still writing the other fields, as the intensity of 4 shows.
    light->params.type = uint8_t(LightType::SphericalHarmonics);
    light->params.intensity = 4.0f;
    light->write_back();
    EXPECT_EQ(data.getType(), cproto::LightComponentData::LightType::POINT);
    EXPECT_EQ(data.getIntensity(), 4.0f);
    light->params.type = uint8_t(LightType::Hemisphere);
    light->write_back();
    EXPECT_EQ(data.getType(), cproto::LightComponentData::LightType::HEMISPHERE);
}

// Each update of an enabled component appends one entry to the host's light queue. The queue is
// not cleared between these updates, so the counts run 1, 2, 2.
TEST_F(LightComponentTest, UpdateQueuesTheBlockAtTheTransformOrTheOriginUnlessDisabled) {
    LightComponent* light = add_light(entity);
    ASSERT_NE(light, nullptr);
    light->params.type = uint8_t(LightType::Directional);
    light->params.intensity = 3.0f;
    glm::mat4 world(1.0f);
    // Translation (7, 8, 9) goes into the world matrix only, to tell it apart from the transform's
    // position.
    world[3] = glm::vec4(7, 8, 9, 1);
    entity.set_world_matrix(world);
    // The queued projection is read from the shared render targets, so this marked element shows
    // it was copied from there.
    get_shared_render_targets()->light_projection[0][0] = 0.5f;

    // No transform component: at the origin, whatever the world matrix says.
    light->update(0.03f);
    ASSERT_EQ(host.queue.get_lights().size(), 1u);
    const LightEntry& first = host.queue.get_lights()[0];
    EXPECT_EQ(first.type, uint8_t(LightType::Directional));
    EXPECT_EQ(first.params.intensity, 3.0f);
    EXPECT_EQ(glm::vec3(first.params.position[0], first.params.position[1], first.params.position[2]), glm::vec3(0));
    // The view is the entity's world matrix as it stands, while the position comes from the
    // transform component or is the origin.
    EXPECT_EQ(first.view, world);
    EXPECT_EQ(first.projection[0][0], 0.5f);

    auto* transform = static_cast<TransformComponent*>(entity.add_component(COMPONENT_TRANSFORM));
    // The queued position is the transform's own position, not the world matrix's (7, 8, 9).
    transform->position = glm::vec3(1, 2, 3);
    light->update(0.03f);
    ASSERT_EQ(host.queue.get_lights().size(), 2u);
    const LightParams& second = host.queue.get_lights()[1].params;
    EXPECT_EQ(glm::vec3(second.position[0], second.position[1], second.position[2]), glm::vec3(1, 2, 3));

    light->enabled = false;
    light->update(0.03f);
    EXPECT_EQ(host.queue.get_lights().size(), 2u);
}

// caster() makes a shadow-casting directional light on a fresh entity, and init() runs init_shadow
// on the GL thread. shadow_settings() is the shadow block of the host's settings message, which
// init_shadow reads and writes.
class LightShadowTest : public WorldRenderTest {
protected:
    LightComponent* caster(const char* name = "sun") {
        LightComponent* light = add_light(*make_entity(name));
        light->params.type = uint8_t(LightType::Directional);
        light->params.cast_shadow = true;
        return light;
    }
    void init(LightComponent* light) {
        on_gl([&] { light->init_shadow(); });
    }
    cproto::RenderSettings::Shadow::Builder shadow_settings() {
        return host.settings->getRoot<cproto::SettingManagerData>().getRenderSettings().getShadow();
    }
    // All casters share this one record, and each test checks it after init.
    SharedRenderTargets& shared = *get_shared_render_targets();
};

// glm::ortho puts 2/(r-l), 2/(t-b) and -2/(f-n) on the diagonal and -(f+n)/(f-n) in the last
// column. These values therefore mean a centred box 1000 wide and high, with depth from -2001 to
// 2001. shadow_params carries the bias (-0.005) in x, the map side (1024) in y and the sample type
// in z.
TEST_F(LightShadowTest, DefaultSettingsGiveTheLightSpaceBiasRadiusAndA1024DepthMap) {
    init(caster());
    const glm::mat4& p = shared.light_projection;
    EXPECT_FLOAT_EQ(p[0][0], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(p[1][1], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(p[2][2], -2.0f / 4002.0f);
    EXPECT_FLOAT_EQ(p[3][2], 0.0f);
    EXPECT_FLOAT_EQ(p[3][3], 1.0f);
    // The terms that would shift or skew the box sum to zero.
    EXPECT_FLOAT_EQ(p[3][0] + p[3][1] + p[0][1] + p[1][0] + p[2][3], 0.0f);
    EXPECT_FLOAT_EQ(shared.shadow_params.x, -0.005f);
    EXPECT_FLOAT_EQ(shared.shadow_params.y, 1024.0f);
    // The configuration store starts at soft PCF, which overrides the settings.
    EXPECT_FLOAT_EQ(shared.shadow_params.z, 2.0f);
    EXPECT_FLOAT_EQ(shared.shadow_params.w, 1.0f);
    ASSERT_NE(shared.shadow_target, nullptr);
    const TextureCreateInfo& map = shared.shadow_target->get_color_info();
    EXPECT_EQ(map.format, gfx::TextureFormat::D32);
    EXPECT_EQ(map.width, 1024);
    EXPECT_EQ(map.height, 1024);
    EXPECT_EQ(map.flags, 0x2150Au);
    EXPECT_TRUE(gfx::is_valid(shared.shadow_target->get_frame_buffer()));
    // The map is a depth texture held as the target's colour attachment, with no separate depth
    // attachment.
    EXPECT_FALSE(gfx::is_valid(shared.shadow_target->get_depth()));
    ASSERT_NE(shared.shadow_material, nullptr);
    EXPECT_EQ(shared.shadow_material->program, HashedName("shadow_simple"));
    EXPECT_EQ(shared.shadow_material->defines.at(HashedName("NYXA_MESH_TYPE")), HashedName("NYXA_MESH_RIGID"));
    EXPECT_EQ(shared.shadow_material->defines.at(HashedName("NYXA_MESH_LIGHTING")), HashedName("NYXA_LIGHTING_NONE"));
    EXPECT_TRUE(shared.shadow_enabled);
}

// The configured type wins over the settings and is written back into them, and z then holds 2, 1
// or 0. For a value that is no sample type, the settings still take it, but z keeps the 0 the
// previous case left.
TEST_F(LightShadowTest, TheConfiguredSampleTypeOverridesTheScenes) {
    const struct {
        int configured;
        SampleType written;
        float value;
    } cases[] = {
        {2, SampleType::SHADOW_MAP_TYPE_PCF_SOFT, 2.0f},
        {1, SampleType::SHADOW_MAP_TYPE_PCF, 1.0f},
        {0, SampleType::SHADOW_MAP, 0.0f},
        // Not a sample type: written, but the value stays as the last light left it.
        {9, static_cast<SampleType>(9), 0.0f},
    };
    LightComponent* light = caster();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        // Each round starts the settings at PCF, so a written type can only have come from the
        // configuration.
        shadow_settings().setType(SampleType::SHADOW_MAP_TYPE_PCF);
        AREngineConfigs::get_instance()->set_config_int(CFG_EFFECT_SHADOW_TYPE, c.configured);
        // The same light is initialised again each round.
        init(light);
        EXPECT_EQ(shadow_settings().getType(), c.written);
        EXPECT_EQ(shared.shadow_params.z, c.value);
    }
}

// A later caster rereads the settings: the map is rebuilt at 512 x 256, y holds the width 512 and
// the bias follows. The material object made for the first caster is reused.
TEST_F(LightShadowTest, ASecondCasterResizesTheMapAndKeepsTheMaterial) {
    init(caster());
    const NyxaMaterial* material = shared.shadow_material.get();
    // The size builder writes through into the settings message.
    auto size = shadow_settings().getShadowMapSize();
    size.setX(512);
    size.setY(256);
    shadow_settings().setShadowBias(-0.01f);
    init(caster("second"));
    EXPECT_EQ(shared.shadow_target->get_color_info().width, 512);
    EXPECT_EQ(shared.shadow_target->get_color_info().height, 256);
    EXPECT_FLOAT_EQ(shared.shadow_params.y, 512.0f);
    EXPECT_FLOAT_EQ(shared.shadow_params.x, -0.01f);
    EXPECT_EQ(shared.shadow_material.get(), material);
}

// With cast_shadow off, init_shadow leaves the shared record as it found it: no map, no material,
// an identity projection, the same params and the pass off.
TEST_F(LightShadowTest, ALightThatCastsNothingTouchesNothing) {
    LightComponent* light = caster();
    light->params.cast_shadow = false;
    const glm::vec4 params = shared.shadow_params;
    init(light);
    EXPECT_EQ(shared.shadow_target, nullptr);
    EXPECT_EQ(shared.shadow_material, nullptr);
    EXPECT_EQ(shared.light_projection, glm::mat4(1.0f));
    EXPECT_EQ(shared.shadow_params, params);
    EXPECT_FALSE(shared.shadow_enabled);
}

// When the host reports no running engine, the map side comes from the configuration store (256 x
// 128), and the projection and params stay as they were. The map is still made and the pass
// switched on.
TEST_F(LightShadowTest, WithoutAnEngineTheMapTakesTheConfiguredSizeAndTheSettingsStayUnread) {
    LightComponent* light = caster();
    host.engine_running = false;
    AREngineConfigs::get_instance()->set_config_vec2(CFG_EFFECT_SHADOW_MAP_SIZE, 256, 128);
    const glm::vec4 params = shared.shadow_params;
    init(light);
    EXPECT_EQ(shared.light_projection, glm::mat4(1.0f));
    EXPECT_EQ(shared.shadow_params, params);
    ASSERT_NE(shared.shadow_target, nullptr);
    EXPECT_EQ(shared.shadow_target->get_color_info().width, 256);
    EXPECT_EQ(shared.shadow_target->get_color_info().height, 128);
    EXPECT_TRUE(shared.shadow_enabled);
}

// Each pair has at least one side that is zero, negative, or 8193 or more. Such a size is refused
// and no map is made, so the pass stays off.
TEST_F(LightShadowTest, MapSidesOutsideTheRangeAreRefusedBeforeAnyMapIsMade) {
    for (const auto& side : {std::pair<int, int>{0, 1024}, {1024, -5}, {8193, 1024}, {70000, 70000}}) {
        auto size = shadow_settings().getShadowMapSize();
        size.setX(side.first);
        size.setY(side.second);
        init(caster());
        EXPECT_EQ(shared.shadow_target, nullptr) << side.first << "x" << side.second;
        EXPECT_FALSE(shared.shadow_enabled);
    }
}

// release_render_targets clears the map, the material and the enabled flag together, and the next
// init of the same light builds them again.
TEST_F(LightShadowTest, ReleasedTargetsSwitchTheShadowPassOffUntilTheNextCaster) {
    LightComponent* light = caster();
    init(light);
    ASSERT_TRUE(shared.shadow_enabled);
    on_gl([&] { release_render_targets(shared); });
    // The flag goes with the map and material: a receiver of the next case must find no shadow
    // pass that would draw into a map that is gone.
    EXPECT_FALSE(shared.shadow_enabled);
    EXPECT_EQ(shared.shadow_target, nullptr);
    EXPECT_EQ(shared.shadow_material, nullptr);
    init(light);
    EXPECT_TRUE(shared.shadow_enabled);
    EXPECT_NE(shared.shadow_target, nullptr);
    EXPECT_NE(shared.shadow_material, nullptr);
}

}  // namespace
}  // namespace ae::test

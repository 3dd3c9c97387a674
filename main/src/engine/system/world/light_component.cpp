/*
 * Moves a light's settings between its record and its parameter block, queues the block every
 * frame, and sets up the renderer's shared shadow resources. apply_data and write_back move the
 * same fields in opposite directions, and each guards the type so that values above hemisphere
 * never cross between block and record. update writes the transform's position into the block
 * before queueing it with the world matrix and the shared light projection. That projection is
 * written by init_shadow through read_shadow_settings; until then update queues whatever
 * projection the shared targets hold. init_shadow also fills the shared shadow_params vector,
 * makes or remakes the shadow target, and creates the shadow material once.
 */
#include "engine/system/world/light_component.h"

#include <capnp/message.h>

#include "engine/base/grade/ar_engine_configs.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/render_target.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/schema/setting_manager_data.cpb.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// A record can name the types up to hemisphere; the probe is the loader's alone.
constexpr int k_last_record_type = int(LightType::Hemisphere);

// Clamped in U and V, point magnification and mip filtering, render target, depth compared
// less-or-equal: a map the receivers sample with comparison.
constexpr uint32_t k_shadow_map_flags = 0x2150A;

// The program and the define keys and values given to the shared shadow material, hashed once when
// they are initialised.
const HashedName k_shadow_simple("shadow_simple");
const HashedName k_mesh_type("NYXA_MESH_TYPE");
const HashedName k_mesh_rigid("NYXA_MESH_RIGID");
const HashedName k_mesh_lighting("NYXA_MESH_LIGHTING");
const HashedName k_lighting_none("NYXA_LIGHTING_NONE");

// The value the shadow shaders read for each sample type; other types keep the stored value.
bool sample_type_value(cproto::RenderSettings::ShadowSampleType type, float* value) {
    // SHADOW_MAP gives 0, PCF gives 1 and PCF_SOFT gives 2; any other enum value returns false and
    // leaves *value untouched, so shadow_params.z keeps what it held.
    switch (type) {
        case cproto::RenderSettings::ShadowSampleType::SHADOW_MAP: *value = 0.0f; return true;
        case cproto::RenderSettings::ShadowSampleType::SHADOW_MAP_TYPE_PCF: *value = 1.0f; return true;
        case cproto::RenderSettings::ShadowSampleType::SHADOW_MAP_TYPE_PCF_SOFT: *value = 2.0f; return true;
    }
    return false;
}

// Orthographic, OpenGL clip depth -1..1, centred on the light's view axis.
glm::mat4 light_space_projection(float width, float height, float near, float far) {
    // glm is column-major, so m[3][2] is the z translation and x and y get none, which centres the
    // box. Example: near 1 and far 11 give a z scale of -0.2 and an offset of -1.2, so view depth
    // -1 maps to -1 and -11 maps to 1. Width, height and far - near are divisors and must be
    // nonzero.
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f / width;
    m[1][1] = 2.0f / height;
    m[2][2] = -2.0f / (far - near);
    m[3][2] = -(far + near) / (far - near);
    m[3][3] = 1.0f;
    return m;
}

// Reads the settings' shadow group into the record, the sample type forced from the configuration
// first; gives the map size the settings ask for.
glm::vec2 read_shadow_settings(capnp::MallocMessageBuilder& settings, SharedRenderTargets& shared) {
    // The configured type is written into the settings message itself, so getType below returns
    // the forced value, and the message keeps it afterwards.
    auto shadow = settings.getRoot<cproto::SettingManagerData>().getRenderSettings().getShadow();
    const int forced = AREngineConfigs::get_instance()->get_config_int(CFG_EFFECT_SHADOW_TYPE);
    // The int is truncated to 16 bits and cast with no range check; a value outside the enum makes
    // sample_type_value return false and leaves shadow_params.z as it was.
    shadow.setType(static_cast<cproto::RenderSettings::ShadowSampleType>(uint16_t(forced)));
    auto frustum = shadow.getShadowFrustumSize();
    auto map_size = shadow.getShadowMapSize();
    // shadow_params packs bias, the map's width (x side only), the sample type value and the
    // radius for the shadow shaders.
    shared.shadow_params.x = shadow.getShadowBias();
    shared.shadow_params.y = float(map_size.getX());
    sample_type_value(shadow.getType(), &shared.shadow_params.z);
    shared.shadow_params.w = shadow.getShadowRadius();
    shared.light_projection = light_space_projection(float(frustum.getX()), float(frustum.getY()),
                                                     shadow.getShadowNearPlane(), shadow.getShadowFarPlane());
    // Both sides are returned unchecked; init_shadow validates them.
    return glm::vec2(float(map_size.getX()), float(map_size.getY()));
}

}  // namespace

void LightComponent::apply_data() {
    auto data = get_data().asReader();
    // The type is read as an int and kept only up to hemisphere, so a larger record value leaves
    // params.type as it was: k_type_unset on a new component, or whatever the loader set. Position
    // is not read here, because update overwrites it every frame.
    const int type = int(data.getType());
    if (type <= k_last_record_type) params.type = uint8_t(type);
    params.intensity = data.getIntensity();
    params.decay = data.getDecay();
    params.range = data.getRange();
    params.spot_angle = data.getSpotAngle();
    params.cast_shadow = data.getCastShadow();
    const auto direction = data.getDirection();
    params.direction[0] = direction.getX();
    params.direction[1] = direction.getY();
    params.direction[2] = direction.getZ();
    const auto color = data.getColor();
    params.color[0] = color.getR();
    params.color[1] = color.getG();
    params.color[2] = color.getB();
    params.color[3] = color.getA();
}

// Writes back the same fields apply_data reads, through the record's builder.
void LightComponent::write_back() {
    auto data = get_data();
    data.setIntensity(params.intensity);
    data.setDecay(params.decay);
    data.setRange(params.range);
    data.setSpotAngle(params.spot_angle);
    data.setCastShadow(params.cast_shadow);
    auto direction = data.getDirection();
    direction.setX(params.direction[0]);
    direction.setY(params.direction[1]);
    direction.setZ(params.direction[2]);
    auto color = data.getColor();
    color.setR(params.color[0]);
    color.setG(params.color[1]);
    color.setB(params.color[2]);
    color.setA(params.color[3]);
    // k_type_unset and the probe type both lie above the last record type, so a block holding
    // either leaves the record's stored type unchanged.
    if (params.type <= k_last_record_type) data.setType(static_cast<cproto::LightComponentData::LightType>(params.type));
}

// Skipped while disabled or when the world has no render queue. A missing transform puts the light
// at the origin.
void LightComponent::update(float) {
    if (!enabled) return;
    RenderQueue* queue = world_render_queue();
    if (!queue) return;
    const TransformComponent* transform = get_entity()->get_transform();
    const glm::vec3 position = transform ? transform->position : glm::vec3(0.0f);
    params.position[0] = position.x;
    params.position[1] = position.y;
    params.position[2] = position.z;
    // The light is queued under its own type, k_type_unset included, with the projection written
    // by the latest init_shadow.
    queue->add_light(params.type, params, get_entity()->get_world_matrix(), get_shared_render_targets()->light_projection);
}

void LightComponent::init_shadow() {
    if (!params.cast_shadow) return;
    SharedRenderTargets& shared = *get_shared_render_targets();
    // The configured size is the fallback. A world host with render settings replaces it, and also
    // fills shadow_params and the projection.
    glm::vec2 size = AREngineConfigs::get_instance()->get_config_vec2(CFG_EFFECT_SHADOW_MAP_SIZE);
    if (capnp::MallocMessageBuilder* settings = get_world_host() ? get_world_host()->get_render_settings() : nullptr) {
        size = read_shadow_settings(*settings, shared);
    }
    // Refused before the float reaches a 16-bit side: a wrapped size would make a map of garbage.
    if (!(size.x >= 1.0f && size.y >= 1.0f && size.x <= float(k_max_shadow_map_side) &&
          size.y <= float(k_max_shadow_map_side))) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "light %s: shadow map size %gx%g is outside 1..%d, no shadow map\n",
               get_entity()->get_name().c_str(), double(size.x), double(size.y), k_max_shadow_map_side);
        return;
    }
    // The target is shared, so init_shadow creates it at most once; every accepted run calls
    // create_color_only with the size that run found.
    if (!shared.shadow_target) shared.shadow_target = std::make_unique<RenderTarget>();
    shared.shadow_target->create_color_only(
        RenderTarget::describe_2d(gfx::TextureFormat::D32, int(size.x), int(size.y), k_shadow_map_flags));
    // The material is created only on the first accepted run, and only that run sets
    // shadow_enabled; later runs stop here, once the target has been handled.
    if (shared.shadow_material) return;
    shared.shadow_material = std::make_unique<NyxaMaterial>();
    shared.shadow_material->program = k_shadow_simple;
    shared.shadow_material->defines[k_mesh_type] = k_mesh_rigid;
    shared.shadow_material->defines[k_mesh_lighting] = k_lighting_none;
    shared.shadow_enabled = true;
}

}  // namespace ae

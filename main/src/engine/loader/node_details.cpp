// The full stage of a node description: every key the tree stage left, read just before the node
// is built.
#include <cJSON.h>
#include <capnp/message.h>

#include <algorithm>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/string_utils.h"
#include "engine/loader/json_values.h"
#include "engine/loader/material_loader.h"
#include "engine/loader/node_initial_data.h"
#include "engine/log/log.h"
#include "engine/system/world/light_component.h"
#include "engine/system/world/schema/setting_manager_data.cpb.h"
#include "engine/system/world/world_host.h"

namespace ae {
namespace {

// Reads the full stage of a node description into NodeInitialData from its JSON entry.
// parse_details reads the common keys, hands the HUD, frame-picture, subnode-list, camera and
// light groups to the private parse_* methods, and builds or defaults the material before camera
// and light. Small helpers turn string-encoded vectors and 0–255 colours into values and fill
// either HUD struct through one table of key names. Light nodes also write their shadow keys into
// the world host's render settings message, which every light node shares. A non-zero record key
// sends a bridge message while parsing.
constexpr int k_record_message = 1901;
constexpr int k_record_action = 1101;

// A null list yields an empty vector; each array item becomes one clip, with missing frame keys
// reading as 0.
std::vector<NodeAnimationClip> read_clips(const cJSON* list) {
    std::vector<NodeAnimationClip> clips;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
        clips.push_back({json::read_string(item, "animationName"), json::read_int(item, "startFrame", 0),
                         json::read_int(item, "endFrame", 0)});
    }
    return clips;
}

// Items for which as_string gives null are skipped; names are appended, so entries already in
// `names` stay.
void append_strings(const cJSON* list, std::vector<std::string>& names) {
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
        if (const char* text = json::as_string(item)) names.emplace_back(text);
    }
}

// A group key present with a value that is not an object counts as present with no members.
const cJSON* group(const cJSON* entry, const char* key, bool& present) {
    // The `present` flag lets callers tell an absent key from a malformed one; parse_hud,
    // parse_frame_picture, parse_camera and parse_light then read their keys through a null
    // object.
    const cJSON* item = json::member(entry, key);
    present = item != nullptr;
    return cJSON_IsObject(item) ? item : nullptr;
}

ARVec3 read_vec3(const cJSON* object, const char* key, const ARVec3& fallback) {
    // A missing key keeps `fallback`, so an existing position, scale or rotation survives when the
    // node omits it.
    const char* text = json::string_member(object, key);
    return text ? string_to_vec3(text) : fallback;
}

ARVec3 read_color(const char* text) {
    const ARVec3 rgb = string_to_vec3(text);
    // Each channel is divided by 255, e.g. the triple 255, 128, 0 gives (1.0, 0.502, 0.0).
    return ARVec3(rgb.x / 255.0f, rgb.y / 255.0f, rgb.z / 255.0f);
}

// Pixel sizes given as ints; 0 (or missing) means "unknown" and reads as 1.
float pixel_size(const cJSON* object, const char* key) {
    const int value = json::read_int(object, key, 0);
    return value == 0 ? 1.0f : float(value);
}

// A shadow map side the texture limits can hold: the settings store 16-bit sides, and a larger
// value would wrap to a small or empty map.
int clamp_shadow_side(float value, const std::string& node) {
    const int limit = LightComponent::k_max_shadow_map_side;
    // Written as a negated <= so that a NaN side also takes the clamp branch, because every
    // comparison with NaN is false.
    if (!(value <= float(limit))) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "node %s: shadow map side %g clamped to %d\n", node.c_str(), double(value),
               limit);
        return limit;
    }
    // Negative sides become 0 and the cast truncates, so 1023.7 gives 1023.
    return value < 0 ? 0 : int(value);
}

int clamp_frustum_side(float value) {
    constexpr float limit = 1e9f;
    // Bounds the float before the cast, since converting a float outside int's range is undefined;
    // 3e9 gives 1000000000 and -3e9 gives -1000000000.
    return value > limit ? int(limit) : value < -limit ? -int(limit) : int(value);
}

// The light's shadow keys go to the engine's settings message: the last light that names one wins.
void write_shadow_settings(const cJSON* supplement, const std::string& node) {
    WorldHost* host = get_world_host();
    capnp::MallocMessageBuilder* settings = host ? host->get_render_settings() : nullptr;
    // Without a world host or its render settings message the shadow keys are dropped; the
    // node-side copies that parse_light made are still kept.
    if (!settings) return;
    // The setters below write in place into the shared message; any key the node omits leaves the
    // value currently stored there.
    auto shadow = settings->getRoot<cproto::SettingManagerData>().getRenderSettings().getShadow();
    if (const char* text = json::string_member(supplement, "shadowMapSize")) {
        const ARVec2 size = string_to_vec2(text);
        auto map = shadow.getShadowMapSize();
        map.setX(clamp_shadow_side(size.x, node));
        map.setY(clamp_shadow_side(size.y, node));
    }
    if (const char* text = json::string_member(supplement, "shadowFrustumSize")) {
        const ARVec2 size = string_to_vec2(text);
        auto frustum = shadow.getShadowFrustumSize();
        frustum.setX(clamp_frustum_side(size.x));
        frustum.setY(clamp_frustum_side(size.y));
    }
    // The member test comes first so that an absent key does not overwrite an earlier light's
    // value with the 0 fallback.
    if (json::member(supplement, "shadowBias")) shadow.setShadowBias(json::read_float(supplement, "shadowBias", 0));
    if (json::member(supplement, "shadowRadius")) {
        shadow.setShadowRadius(json::read_float(supplement, "shadowRadius", 0));
    }
    if (json::member(supplement, "shadowNearPlane")) {
        shadow.setShadowNearPlane(json::read_float(supplement, "shadowNearPlane", 0));
    }
    if (json::member(supplement, "shadowFarPlane")) {
        shadow.setShadowFarPlane(json::read_float(supplement, "shadowFarPlane", 0));
    }
}

// The keys and fields a HUD display and a HUD element share under their own names.
struct HudKeys {
    const char* ratio;
    const char* width_px;
    const char* height_px;
    const char* width_ratio;
    const char* height_ratio;
};

// References into one HudDisplayDesc or HudElementDesc, so read_hud_group can fill either struct;
// a HudFields must not outlive the struct it was built from.
struct HudFields {
    double& margin_left;
    double& margin_top;
    double& depth;
    bool& has_ratio;
    float& width_px;
    float& height_px;
    double& width_ratio;
    double& height_ratio;
    bool& keep_aspect;
};

void read_hud_group(const cJSON* object, const HudKeys& keys, HudFields fields) {
    // Margins reset to 0 when absent, while depth falls back to its current value, which is 19000
    // for a display and 0 for an element by their defaults.
    fields.margin_left = json::read_double(object, "marginLeft", 0);
    fields.margin_top = json::read_double(object, "marginTop", 0);
    fields.depth = json::read_double(object, "depthPosition", fields.depth);
    const cJSON* ratio = json::object_member(object, keys.ratio);
    // Without a ratio object the size and ratio fields keep their defaults, and has_ratio stays as
    // it was.
    if (!ratio) return;
    fields.has_ratio = true;
    fields.width_px = pixel_size(ratio, keys.width_px);
    fields.height_px = pixel_size(ratio, keys.height_px);
    fields.width_ratio = json::read_double(ratio, keys.width_ratio, 0);
    fields.height_ratio = json::read_double(ratio, keys.height_ratio, 0);
    fields.keep_aspect = json::read_flag(ratio, "keepAspectRatio", false);
}

}  // namespace

bool read_look_at_view(const cJSON* look_at, ARMat44& view) {
    const char* eye = json::string_member(look_at, "eyePos");
    const char* centre = json::string_member(look_at, "centerPos");
    const char* up = json::string_member(look_at, "upDirection");
    if (!eye || !centre || !up) return false;
    view = ARMat44::create_look_at(string_to_vec3(eye), string_to_vec3(centre), string_to_vec3(up));
    return true;
}

// Runs once per node from complete(). Keys read with the current value as fallback (mesh name,
// touch zone, scale limits, billboard, transforms) keep what is already set. Keys with a constant
// fallback (visible, touchable, transparentObject, maxAnimationDuration) reset when absent. Clips
// are appended to the existing list, not replaced.
void NodeInitialData::parse_details(const cJSON* entry) {
    _mesh_file_name = json::read_string(entry, "meshFileName", _mesh_file_name);
    _max_animation_duration = json::read_int(entry, "maxAnimationDuration", 0);
    if (_type == NODE_POD) {
        for (auto& clip : read_clips(json::array_member(entry, "podAnimationList"))) _animation_list.push_back(clip);
    }
    if (_type == NODE_GLTF) {
        for (auto& clip : read_clips(json::array_member(entry, "animationList"))) _animation_list.push_back(clip);
        _enable_physics = json::read_flag(entry, "physical", false);
        // When physicsSuppl is an object it overrides the top-level physical flag, and a missing
        // enablePhysics inside it turns physics off even when physical was true.
        if (const cJSON* physics = json::object_member(entry, "physicsSuppl")) {
            _enable_physics = json::read_flag(physics, "enablePhysics", false);
            _enable_dynamic_mesh = json::read_flag(physics, "enableDynamicMesh", false);
        }
    }
    if (_type == NODE_BUTTON) {
        _texture_name = button_texture_name(entry, "textureName");
        _hover_texture_name = button_texture_name(entry, "hoverTextureName");
        _active_texture_name = button_texture_name(entry, "activeTextureName");
    }
    _transparent_object = json::read_int(entry, "transparentObject", 0);
    // record is changed only when present, so it otherwise keeps its default of 1. Any non-zero
    // value sends one bridge message per node during parsing, with the two constants above as
    // message id and action.
    if (json::member(entry, "record")) {
        _record = json::read_int(entry, "record", 0);
        if (_record != 0) {
            MapData data;
            data.put_int("action", k_record_action);
            ArBridge::get_instance()->send_message(k_record_message, data);
        }
    }
    _touch_zone = json::read_int(entry, "touchZone", _touch_zone);
    _min_scale = json::read_float(entry, "minScale", _min_scale);
    _max_scale = json::read_float(entry, "maxScale", _max_scale);
    _billboard = json::read_int(entry, "billboard", _billboard);
    _visible = json::read_flag(entry, "visible", true);
    _touchable = json::read_flag(entry, "touchable", false);
    _balance_out_imu = json::read_flag(entry, "blanceOutImu", false);
    _position = read_vec3(entry, "position", _position);
    _scale = read_vec3(entry, "scale", _scale);
    _rotation = read_vec3(entry, "rotation", _rotation);
    parse_hud(entry);
    parse_frame_picture(entry);
    if (const cJSON* particle = json::object_member(entry, "particleSystemSuppl")) {
        _particle_path = json::read_string(particle, "particlePath", _particle_path);
    }
    parse_lists(entry);

    MaterialLoader loader;
    if (json::member(entry, "material")) _material = loader.load(entry, _name, _type);
    // A node without a material key, and one whose material load gives null, both get the type's
    // default material.
    if (!_material) _material = loader.create_default_material(_type);
    if (const cJSON* extend = json::object_member(entry, "materialExtend")) {
        const cJSON* item = nullptr;
        // Each object-valued member is parsed under its own key; emplace keeps an entry already
        // stored under a duplicate key, and non-object members are skipped.
        cJSON_ArrayForEach(item, extend) {
            if (cJSON_IsObject(item) && item->string) {
                _material_extend.emplace(item->string, loader.parse_material_extend(item));
            }
        }
    }
    if (_type == NODE_CAMERA) parse_camera(entry);
    // is_light covers more than one type; parse_light treats NODE_ENV_LIGHT colours differently.
    if (is_light(_type)) parse_light(entry);
}

void NodeInitialData::parse_hud(const cJSON* entry) {
    bool present = false;
    // The same `present` is reused safely, because group rewrites it before each test, so the
    // element check never sees the display's result.
    if (const cJSON* display = group(entry, "hudDisplay", present); present) {
        HudDisplayDesc& d = _hud_display;
        d.present = true;
        // The key names and field references must stay in HudKeys and HudFields order; swapping
        // two entries would fill the wrong member without any error.
        read_hud_group(display, {"screenRatio", "objectWidthPx", "objectHeightPx", "screenWidthRatio", "screenHeightRatio"},
                       {d.margin_left, d.margin_top, d.depth_position, d.has_screen_ratio, d.object_width_px,
                        d.object_height_px, d.screen_width_ratio, d.screen_height_ratio, d.keep_aspect_ratio});
    }
    if (const cJSON* element = group(entry, "hudElement", present); present) {
        HudElementDesc& e = _hud_element;
        e.present = true;
        read_hud_group(element, {"ratio", "widthPx", "heightPx", "widthRatio", "heightRatio"},
                       {e.margin_left, e.margin_top, e.depth_position, e.has_ratio, e.width_px, e.height_px,
                        e.width_ratio, e.height_ratio, e.keep_aspect_ratio});
    }
}

void NodeInitialData::parse_frame_picture(const cJSON* entry) {
    bool present = false;
    const cJSON* frames = group(entry, "framePictureSuppl", present);
    if (!present) return;
    FramePictureDesc& desc = _frame_picture;
    desc.present = true;
    const std::string folder = json::read_string(frames, "picturePath");
    const std::string picture = json::read_string(frames, "pictureName");
    // Joins with exactly one slash: folder "pics/" or "pics" with name "a" both give "pics/a"; an
    // empty folder gives "/a".
    desc.path = (!folder.empty() && folder.back() == '/') ? folder + picture : folder + "/" + picture;
    desc.extension = json::read_string(frames, "pictureFmtExtend");
    desc.start_number = json::read_int(frames, "startNumber", 0);
    desc.end_number = json::read_int(frames, "endNumber", 0);
    // Out-of-range values keep the struct defaults. A missing fps reads 0 and leaves -1, but a
    // missing frameInterval or preLoad reads 0 and sets 0. bufferVolume is accepted only from 1 to
    // 99, so 150 leaves 10.
    if (const int fps = json::read_int(frames, "fps", 0); fps >= 1) desc.fps = fps;
    if (const int interval = json::read_int(frames, "frameInterval", 0); interval >= 0) desc.frame_interval = interval;
    if (const int pre_load = json::read_int(frames, "preLoad", 0); pre_load >= 0) desc.pre_load = pre_load;
    if (const int volume = json::read_int(frames, "bufferVolume", 0); volume >= 1 && volume <= 99) {
        desc.buffer_volume = volume;
    }
}

void NodeInitialData::parse_lists(const cJSON* entry) {
    if (const cJSON* pod = json::object_member(entry, "podSuppl")) {
        _all_subnode_touchable = json::read_flag(pod, "allSubnodeTouchable", false);
        append_strings(json::array_member(pod, "touchableSubnodeList"), _touchable_subnodes);
    }
    // The shadow flags default to true in the class; a present shadow object without allDropShadow
    // or allReceiveShadow turns them false, so only the listed subnodes then cast or receive.
    if (const cJSON* shadow = json::object_member(entry, "shadow")) {
        _all_drop_shadow = json::read_flag(shadow, "allDropShadow", false);
        _all_receive_shadow = json::read_flag(shadow, "allReceiveShadow", false);
        append_strings(json::array_member(shadow, "shadowDroppingSubNodeList"), _shadow_dropping_subnodes);
        append_strings(json::array_member(shadow, "shadowReceivingSubNodeList"), _shadow_receiving_subnodes);
    }
}

void NodeInitialData::parse_camera(const cJSON* entry) {
    bool present = false;
    const cJSON* camera = group(entry, "cameraNodeSuppl", present);
    // A malformed group still counts as present and falls through to read fov, zNear and zFar as
    // 0.
    if (!present) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "missing camera node suppliment info of %s\n", _name.c_str());
        return;
    }
    // Missing keys give 0 here, not the class defaults of 56, 1 and 100.
    _fov = json::read_float(camera, "fov", 0);
    _z_near = json::read_float(camera, "zNear", 0);
    _z_far = json::read_float(camera, "zFar", 0);
    // A missing postEffect makes the outer lookup null, so bloom is skipped. When the bloom object
    // exists, its blur-radius fallback is 2, not the class default of 1.
    if (const cJSON* bloom = json::object_member(json::object_member(camera, "postEffect"), "bloom")) {
        _bloom_enabled = json::read_flag(bloom, "enabled", false);
        _bloom_luminance_threshold = json::read_float(bloom, "luminanceThreshold", 1.0f);
        _bloom_blur_radius = json::read_int(bloom, "blurRadius", 2);
        _bloom_intensity = json::read_float(bloom, "intensity", 1.0f);
        // A disabled bloom does not clear _has_post_effect, which only ever turns on here.
        if (_bloom_enabled) _has_post_effect = true;
    }
    const cJSON* look_at = json::object_member(camera, "cameraDefaultLookAt");
    if (!look_at) {
        AE_LOG(LEVEL_INFO, MODULE_DEFAULT, "field 'cameraDefaultLookAt' missing in json\n");
        return;
    }
    // A look-at object missing any of its three keys sets _has_view_matrix to false and leaves the
    // view matrix as it was.
    _has_view_matrix = read_look_at_view(look_at, _view_matrix);
}

void NodeInitialData::parse_light(const cJSON* entry) {
    bool present = false;
    const cJSON* light = group(entry, "lightNodeSuppl", present);
    if (!present) {
        AE_LOG(LEVEL_WARN, MODULE_DEFAULT, "missing light node suppliment info of %s\n", _name.c_str());
        return;
    }
    // The position bit is taken from the node entry, not the light group, because position is a
    // top-level key.
    if (json::string_member(entry, "position")) _light_fields |= LIGHT_FIELD_POSITION;
    if (const char* color = json::string_member(light, "color")) {
        if (_type == NODE_ENV_LIGHT) {
            // An environment light's colour is read as floats into the nine-element _env_color,
            // not as a 0–255 triple, and it sets no colour bit.
            string_to_float_array(color, _env_color.data(), int(_env_color.size()));
        } else {
            _color = read_color(color);
            _light_fields |= LIGHT_FIELD_COLOR;
        }
    }
    if (const char* sky = json::string_member(light, "skyColor")) {
        // skyColor is read after color, so when both are given the sky colour is the one left in
        // _color.
        _color = read_color(sky);
        _light_fields |= LIGHT_FIELD_COLOR;
    }
    if (const char* ground = json::string_member(light, "groundColor")) {
        _ground_color = read_color(ground);
        _light_fields |= LIGHT_FIELD_GROUND_COLOR;
    }
    struct FloatKey {
        const char* key;
        float NodeInitialData::*field;
        uint64_t bit;
    };
    // Each row pairs a key with a member pointer and its bit. A present key writes the field and
    // sets the bit, so a given value can be told apart from the class default.
    static constexpr FloatKey k_floats[] = {
        {"intensity", &NodeInitialData::_light_intensity, LIGHT_FIELD_INTENSITY},
        {"penumbra", &NodeInitialData::_light_penumbra, LIGHT_FIELD_PENUMBRA},
        {"decay", &NodeInitialData::_light_decay, LIGHT_FIELD_DECAY},
        {"height", &NodeInitialData::_light_height, LIGHT_FIELD_HEIGHT},
        {"width", &NodeInitialData::_light_width, LIGHT_FIELD_WIDTH},
        {"shadowBias", &NodeInitialData::_shadow_bias, LIGHT_FIELD_SHADOW_BIAS},
        {"shadowRadius", &NodeInitialData::_shadow_radius, LIGHT_FIELD_SHADOW_RADIUS},
    };
    for (const FloatKey& key : k_floats) {
        if (!json::member(light, key.key)) continue;
        this->*key.field = json::read_float(light, key.key, 0);
        _light_fields |= key.bit;
    }
    if (json::member(light, "angle")) {
        _light_angle = json::read_int(light, "angle", 0);
        _light_fields |= LIGHT_FIELD_ANGLE;
    }
    if (json::member(light, "range")) {
        _light_range = json::read_int(light, "range", 0);
        _light_fields |= LIGHT_FIELD_RANGE;
    }
    if (const char* direction = json::string_member(light, "direction")) {
        _light_direction = string_to_vec3(direction);
        _light_fields |= LIGHT_FIELD_DIRECTION;
    }
    if (json::member(light, "enableShadow")) {
        _cast_shadow = json::read_flag(light, "enableShadow", false);
        _light_fields |= LIGHT_FIELD_SHADOW;
    }
    if (json::member(light, "closeLight")) {
        _close_light = json::read_flag(light, "closeLight", false);
        _light_fields |= LIGHT_FIELD_CLOSE;
    }
    // Called for every light, including those without shadow keys, which then change nothing in
    // the settings message.
    write_shadow_settings(light, _name);
}

}  // namespace ae

// The description of one node of a scene file, parsed in two stages: the tree stage reads what
// shapes the tree (name, id, type, batch number, guidance, children) when the scene loads, so
// progress and batches can be planned over the whole tree; the rest is read by `complete` just
// before the node is built, and the node's JSON is freed then. Held through shared pointers;
// parents own their children.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math/ar_mat44.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/utils/cjson_fwd.h"
#include "engine/loader/material_extend.h"
#include "engine/loader/node_type.h"
#include "engine/system/world/animation_frame_range.h"

namespace ae {

class Material;
class NyxaMaterial;

struct HudDisplayDesc {
    bool present = false;
    double margin_left = 0;
    double margin_top = 0;
    double depth_position = 19000.0;
    bool has_screen_ratio = false;
    float object_width_px = 1.0f;
    float object_height_px = 1.0f;
    double screen_width_ratio = 1.0;
    double screen_height_ratio = 1.0;
    bool keep_aspect_ratio = false;
};

struct HudElementDesc {
    bool present = false;
    double margin_left = 0;
    double margin_top = 0;
    double depth_position = 0;
    bool has_ratio = false;
    float width_px = 1.0f;
    float height_px = 1.0f;
    double width_ratio = 1.0;
    double height_ratio = 1.0;
    bool keep_aspect_ratio = false;
};

struct FramePictureDesc {
    bool present = false;
    std::string path;
    std::string extension;
    int start_number = 0;
    int end_number = 0;
    int fps = -1;
    int frame_interval = -1;
    int buffer_volume = 10;
    int pre_load = 0;
};

// A named frame range of the node's model, handed to its animation component as it stands.
using NodeAnimationClip = AnimationFrameRange;

// Bits of `_light_fields`: which light keys the node gave.
enum LightField : uint64_t {
    LIGHT_FIELD_POSITION = 0x1,
    LIGHT_FIELD_COLOR = 0x2,
    LIGHT_FIELD_INTENSITY = 0x4,
    LIGHT_FIELD_RANGE = 0x8,
    LIGHT_FIELD_DECAY = 0x10,
    LIGHT_FIELD_ANGLE = 0x20,
    LIGHT_FIELD_PENUMBRA = 0x40,
    LIGHT_FIELD_DIRECTION = 0x80,
    LIGHT_FIELD_GROUND_COLOR = 0x100,
    LIGHT_FIELD_WIDTH = 0x200,
    LIGHT_FIELD_HEIGHT = 0x400,
    LIGHT_FIELD_SHADOW = 0x800,
    LIGHT_FIELD_SHADOW_BIAS = 0x1000,
    LIGHT_FIELD_SHADOW_RADIUS = 0x2000,
    LIGHT_FIELD_CLOSE = 0x4000,
};

class NodeInitialData {
public:
    NodeInitialData() = default;
    // Copies every parsed field; the material into a new material of its own and each child into
    // a new description, so a clone can change without touching its source. The direct-GL
    // material, the physics switches and pending JSON are not copied.
    NodeInitialData(const NodeInitialData& other);
    NodeInitialData& operator=(const NodeInitialData&) = delete;
    ~NodeInitialData();

    // A fresh description; runs the tree stage on `entry` when it is not null. Does not take
    // `entry`: a caller that wants the description to own it stores it in `_pending_json`.
    static std::shared_ptr<NodeInitialData> create(cJSON* entry);
    // Depth first, the description itself first; exact, case-sensitive names.
    static std::shared_ptr<NodeInitialData> find_by_name(const std::shared_ptr<NodeInitialData>& from,
                                                         const std::string& name);

    void parse_tree(cJSON* entry);
    // The full stage on the pending JSON, which is freed after; nothing when there is none, so a
    // node's keys are read at most once.
    void complete();
    void parse_details(const cJSON* entry);
    // "door(a)" with tag "b" becomes "door(b)"; "door" becomes "(b)door"; children alike.
    void retag(const std::string& tag);

    bool is_sub_node_touchable(const std::string& name) const;
    bool is_shadow_caster(const std::string& name) const;
    bool is_shadow_receiver(const std::string& name) const;

    int _type = NODE_UNKNOWN;
    std::string _id;
    std::string _name;
    int _batch_num = 0;
    std::string _mesh_file_name;
    std::string _guidance_node_name;
    int _transparent_object = 0;
    int _record = 1;
    int _touch_zone = 120;
    float _min_scale = 0.0001f;
    float _max_scale = 10000.0f;
    int64_t _max_animation_duration = 0;
    int _billboard = 0;
    bool _visible = true;
    bool _touchable = false;
    bool _balance_out_imu = false;
    bool _is_guidance_target = false;
    ARVec3 _position{0, 0, 0};
    ARVec3 _scale{1, 1, 1};
    ARVec3 _rotation{0, 0, 0};
    std::shared_ptr<Material> _gl_material;
    std::shared_ptr<NyxaMaterial> _material;

    float _fov = 56;
    float _z_near = 1;
    float _z_far = 100;
    bool _has_view_matrix = false;
    ARMat44 _view_matrix = ARMat44::identity();
    bool _has_post_effect = false;
    bool _bloom_enabled = false;
    float _bloom_luminance_threshold = 1.0f;
    float _bloom_intensity = 1.0f;
    int _bloom_blur_radius = 1;

    ARVec3 _color{1, 1, 1};
    float _light_intensity = 1.0f;
    int _light_range = 100;
    float _light_decay = 1.0f;
    int _light_angle = 15;
    float _light_penumbra = 0;
    ARVec3 _light_direction{0, 1, 0};
    ARVec3 _ground_color{1, 1, 1};
    float _light_width = 10;
    float _light_height = 10;
    bool _cast_shadow = false;
    float _shadow_bias = -0.005f;
    float _shadow_radius = 1.0f;
    std::array<float, 9> _env_color{};
    bool _close_light = false;
    uint64_t _light_fields = 0;

    HudDisplayDesc _hud_display;
    HudElementDesc _hud_element;
    bool _all_subnode_touchable = false;
    std::vector<std::string> _touchable_subnodes;
    std::string _particle_path;
    bool _all_drop_shadow = true;
    std::vector<std::string> _shadow_dropping_subnodes;
    bool _all_receive_shadow = true;
    std::vector<std::string> _shadow_receiving_subnodes;
    std::string _texture_name;
    std::string _active_texture_name;
    std::string _hover_texture_name;
    bool _enable_physics = false;
    bool _enable_dynamic_mesh = false;
    std::vector<std::shared_ptr<NodeInitialData>> _children;
    std::vector<NodeAnimationClip> _animation_list;
    std::map<std::string, MaterialExtend> _material_extend;
    FramePictureDesc _frame_picture;
    // The node's own JSON until the full stage; owned, freed once.
    cJSON* _pending_json = nullptr;

private:
    void parse_hud(const cJSON* entry);
    void parse_frame_picture(const cJSON* entry);
    void parse_lists(const cJSON* entry);
    void parse_camera(const cJSON* entry);
    void parse_light(const cJSON* entry);
};

// The value of `key` in the first element of the entry's "material"."common"."textureList", or
// empty when any of these is missing or the value is not a string.
std::string button_texture_name(const cJSON* entry, const char* key);

// The right-handed view of a "cameraDefaultLookAt" object; false (and `view` untouched) unless
// "eyePos", "centerPos" and "upDirection" are all strings.
bool read_look_at_view(const cJSON* look_at, ARMat44& view);

}  // namespace ae

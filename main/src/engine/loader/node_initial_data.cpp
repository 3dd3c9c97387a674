/*
 * Builds and walks the node description tree. create and parse_tree read the tree stage and detach
 * each child's JSON from its parent's array into the child's _pending_json, so each child owns its
 * own subtree. complete later runs the full stage once from that JSON and frees it. The copy
 * constructor deep-copies the material and children, find_by_name and retag recurse over children,
 * and the is_* queries answer per subnode from an all-flag or a name list.
 */
#include "engine/loader/node_initial_data.h"

#include <cJSON.h>

#include <algorithm>

#include "engine/loader/json_values.h"
#include "engine/rendering/render/nyxa_material.h"

namespace ae {

NodeInitialData::NodeInitialData(const NodeInitialData& other)
    : _type(other._type),
      _id(other._id),
      _name(other._name),
      _batch_num(other._batch_num),
      _mesh_file_name(other._mesh_file_name),
      _guidance_node_name(other._guidance_node_name),
      _transparent_object(other._transparent_object),
      _record(other._record),
      _touch_zone(other._touch_zone),
      _min_scale(other._min_scale),
      _max_scale(other._max_scale),
      _max_animation_duration(other._max_animation_duration),
      _billboard(other._billboard),
      _visible(other._visible),
      _touchable(other._touchable),
      _balance_out_imu(other._balance_out_imu),
      _is_guidance_target(other._is_guidance_target),
      _position(other._position),
      _scale(other._scale),
      _rotation(other._rotation),
      _material(other._material ? std::make_shared<NyxaMaterial>(*other._material) : nullptr),
      _fov(other._fov),
      _z_near(other._z_near),
      _z_far(other._z_far),
      _has_view_matrix(other._has_view_matrix),
      _view_matrix(other._view_matrix),
      _has_post_effect(other._has_post_effect),
      _bloom_enabled(other._bloom_enabled),
      _bloom_luminance_threshold(other._bloom_luminance_threshold),
      _bloom_intensity(other._bloom_intensity),
      _bloom_blur_radius(other._bloom_blur_radius),
      _color(other._color),
      _light_intensity(other._light_intensity),
      _light_range(other._light_range),
      _light_decay(other._light_decay),
      _light_angle(other._light_angle),
      _light_penumbra(other._light_penumbra),
      _light_direction(other._light_direction),
      _ground_color(other._ground_color),
      _light_width(other._light_width),
      _light_height(other._light_height),
      _cast_shadow(other._cast_shadow),
      _shadow_bias(other._shadow_bias),
      _shadow_radius(other._shadow_radius),
      _env_color(other._env_color),
      _close_light(other._close_light),
      _light_fields(other._light_fields),
      _hud_display(other._hud_display),
      _hud_element(other._hud_element),
      _all_subnode_touchable(other._all_subnode_touchable),
      _touchable_subnodes(other._touchable_subnodes),
      _particle_path(other._particle_path),
      _all_drop_shadow(other._all_drop_shadow),
      _shadow_dropping_subnodes(other._shadow_dropping_subnodes),
      _all_receive_shadow(other._all_receive_shadow),
      _shadow_receiving_subnodes(other._shadow_receiving_subnodes),
      _texture_name(other._texture_name),
      _active_texture_name(other._active_texture_name),
      _hover_texture_name(other._hover_texture_name),
      _animation_list(other._animation_list),
      _material_extend(other._material_extend),
      _frame_picture(other._frame_picture) {
    // Children are cloned recursively; _pending_json stays null in the clone, so destroying the
    // clone never frees the source's JSON.
    _children.reserve(other._children.size());
    for (const auto& child : other._children) _children.push_back(std::make_shared<NodeInitialData>(*child));
}

// cJSON_Delete ignores null, so a completed or JSON-less description frees nothing here.
NodeInitialData::~NodeInitialData() { cJSON_Delete(_pending_json); }

std::shared_ptr<NodeInitialData> NodeInitialData::create(cJSON* entry) {
    auto data = std::make_shared<NodeInitialData>();
    // A null entry gives a description holding only the class defaults.
    if (entry) data->parse_tree(entry);
    return data;
}

void NodeInitialData::parse_tree(cJSON* entry) {
    _name = json::read_string(entry, "name");
    _id = json::read_string(entry, "id");
    _type = node_type_from_string(json::string_member(entry, "type"));
    // Cameras and lights are always placed in batch 0, whatever batchNum says.
    _batch_num = is_camera_or_light(_type) ? 0 : json::read_int(entry, "batchNum", 0);
    if (const cJSON* guidance = json::object_member(entry, "offScreenGuidanceNodeConfig")) {
        _is_guidance_target = json::read_flag(guidance, "offScreenGuidanceTarget", false);
        // A pod with podsubNodeName gets "<name>_<sub>", e.g. "car" and "wheel" give "car_wheel";
        // other nodes use their own name. Without the guidance object the name stays empty.
        if (json::member(guidance, "podsubNodeName") && _type == NODE_POD) {
            _guidance_node_name = _name + "_" + json::read_string(guidance, "podsubNodeName");
        } else {
            _guidance_node_name = _name;
        }
    }
    cJSON* children = entry ? cJSON_GetObjectItem(entry, "children") : nullptr;
    if (!cJSON_IsArray(children)) return;
    // Detaching index 0 each time walks the array front to back as it shrinks; the count is taken
    // once, so each pass moves one child and the parent's array ends empty.
    for (int count = cJSON_GetArraySize(children); count > 0; --count) {
        cJSON* child_entry = cJSON_DetachItemFromArray(children, 0);
        auto child = create(child_entry);
        // Ownership is set here, not in create; the grandchildren were already detached into their
        // own descriptions during the child's parse_tree.
        child->_pending_json = child_entry;
        _children.push_back(std::move(child));
    }
}

void NodeInitialData::complete() {
    if (!_pending_json) return;
    parse_details(_pending_json);
    cJSON_Delete(_pending_json);
    // Clearing the pointer keeps a second complete() from parsing again and the destructor from
    // freeing the JSON twice.
    _pending_json = nullptr;
}

std::shared_ptr<NodeInitialData> NodeInitialData::find_by_name(const std::shared_ptr<NodeInitialData>& from,
                                                               const std::string& name) {
    if (!from) return nullptr;
    if (from->_name == name) return from;
    for (const auto& child : from->_children) {
        if (auto found = find_by_name(child, name)) return found;
    }
    return nullptr;
}

void NodeInitialData::retag(const std::string& tag) {
    // Uses the first '(' and first ')': "a(x)b" with tag "y" becomes "a(y)b", while ")a(" has ')'
    // before '(' and becomes "(y))a(".
    const size_t open = _name.find('(');
    const size_t close = _name.find(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        _name = _name.substr(0, open + 1) + tag + _name.substr(close);
    } else {
        _name = "(" + tag + ")" + _name;
    }
    for (const auto& child : _children) child->retag(tag);
}

namespace {

// Linear, exact string match; duplicates in the list make no difference.
bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool NodeInitialData::is_sub_node_touchable(const std::string& name) const {
    return _all_subnode_touchable || listed(_touchable_subnodes, name);
}

bool NodeInitialData::is_shadow_caster(const std::string& name) const {
    return _all_drop_shadow || listed(_shadow_dropping_subnodes, name);
}

bool NodeInitialData::is_shadow_receiver(const std::string& name) const {
    return _all_receive_shadow || listed(_shadow_receiving_subnodes, name);
}

std::string button_texture_name(const cJSON* entry, const char* key) {
    const cJSON* common = json::object_member(json::object_member(entry, "material"), "common");
    const cJSON* list = json::array_member(common, "textureList");
    // Only the first texture list item is read; when the list is missing, read_string receives
    // null.
    return json::read_string(list ? cJSON_GetArrayItem(list, 0) : nullptr, key);
}

}  // namespace ae

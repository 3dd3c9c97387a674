/*
 * Routes gesture events to scene entities. Discrete gestures (click, double click, long press) are
 * hit-tested against the HUD and then the scene, and fire the first entity or script-node handler
 * found, sending a bridge event before each one runs. Continuous gestures get a phase, pick a
 * target when they begin, and go to the interaction model that the gesture map binds to their
 * kind. Properties and the environment's interaction info configure the map and forward settings
 * to the models. The models sit in _models in the order of their types: lookups index by type and
 * check the found model's type.
 */
#include "engine/input/gesture_controller.h"

#include <glm/vec2.hpp>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/input/compat_version.h"
#include "engine/input/hit_result.h"
#include "engine/input/plane_move_model.h"
#include "engine/input/ray_caster.h"
#include "engine/input/rotate_model.h"
#include "engine/input/scale_model.h"
#include "engine/input/script_node_hook.h"
#include "engine/input/space_move_model.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Pairs a configuration name with a gesture kind.
struct GestureName {
    const char* name;
    int kind;
};

// The gestures a continuous interaction can be mapped to, in the order the platform's
// configuration is read (the single-finger name only names the same kind again).
constexpr GestureName k_gesture_names[] = {
    {"gesture_scroll", GESTURE_SINGLE_FINGER_SCROLL},
    {"gesture_two_finger_scroll", GESTURE_TWO_FINGER_SCROLL},
    {"gesture_two_finger_pinch", GESTURE_TWO_FINGER_PINCH},
    {"gesture_two_finger_unpinch", GESTURE_TWO_FINGER_UNPINCH},
    {"gesture_single_finger_scroll", GESTURE_SINGLE_FINGER_SCROLL},
};
// Only the first four names are read from the environment. The fifth exists for property keys, and
// gesture_kind finds "gesture_scroll" first for the same kind.
constexpr int k_configured_gesture_count = 4;

struct InteractionName {
    const char* name;
    int type;
    int direction;
};

// The direction only matters for scale; the other interactions carry 0.
constexpr InteractionName k_interaction_names[] = {
    {"interaction_none", INTERACTION_NONE, 0},
    {"interaction_plane_move", INTERACTION_PLANE_MOVE, 0},
    {"interaction_space_move", INTERACTION_SPACE_MOVE, 0},
    {"interaction_rotate", INTERACTION_ROTATE, 0},
    {"interaction_scale_up", INTERACTION_SCALE, SCALE_UP},
    {"interaction_scale_down", INTERACTION_SCALE, SCALE_DOWN},
};

constexpr const char* k_mapping_key = "continuous_interaction_mapping";

// A settings key of the controller forwarded to a model: the group names the model's type, the
// name part its own key.
struct ForwardedKey {
    const char* group;
    const char* name;
    int type;
    const char* model_key;
    const std::type_info* value_type;
};

// The scale groups share one model, and their model keys tell up and down apart.
const ForwardedKey k_forwarded_keys[] = {
    {"interaction_plane_move", "move_plane", INTERACTION_PLANE_MOVE, "move_plane", &typeid(ARVec4)},
    {"interaction_plane_move", "limit_radius_enabled", INTERACTION_PLANE_MOVE, "limit_radius_enabled", &typeid(bool)},
    {"interaction_plane_move", "limit_radius", INTERACTION_PLANE_MOVE, "limit_radius", &typeid(ARVec2)},
    {"interaction_plane_move", "limit_step_length_enabled", INTERACTION_PLANE_MOVE, "limit_step_length_enabled",
     &typeid(bool)},
    {"interaction_plane_move", "limit_step_length", INTERACTION_PLANE_MOVE, "limit_step_length", &typeid(float)},
    {"interaction_plane_move", "limit_far_frustum_enabled", INTERACTION_PLANE_MOVE, "limit_far_frustum_enabled",
     &typeid(bool)},
    {"interaction_plane_move", "move_end_callback_enabled", INTERACTION_PLANE_MOVE, "move_end_callback_enabled",
     &typeid(bool)},
    {"interaction_space_move", "radius_invariant_enabled", INTERACTION_SPACE_MOVE, "radius_invariant_enabled",
     &typeid(bool)},
    {"interaction_scale_up", "distance_factor_enabled", INTERACTION_SCALE, "up_distance_factor_enabled", &typeid(bool)},
    {"interaction_scale_down", "distance_factor_enabled", INTERACTION_SCALE, "down_distance_factor_enabled",
     &typeid(bool)},
};

// Null for a group and name that no forwarded key has.
const ForwardedKey* find_forwarded(const std::string& group, const std::string& name) {
    for (const ForwardedKey& key : k_forwarded_keys) {
        if (group == key.group && name == key.name) return &key;
    }
    return nullptr;
}

int gesture_kind(const std::string& name) {
    for (const GestureName& gesture : k_gesture_names) {
        if (name == gesture.name) return gesture.kind;
    }
    return GESTURE_NONE;
}

// Only these three kinds produce a bridge event; for any other kind send_event returns without
// sending.
const char* event_name(int kind) {
    switch (kind) {
        case GESTURE_CLICK: return "model_click";
        case GESTURE_DOUBLE_CLICK: return "model_doubleclick";
        case GESTURE_LONG_PRESS: return "model_longpress";
        default: return "";
    }
}

// Bridge message 1801 for the gesture kind on the named entity; always before its handler runs.
void send_event(int kind, const std::string& name) {
    const std::string type = event_name(kind);
    if (type.empty()) return;
    MapData data;
    data.put_string("id", name);
    data.put_string("type", type);
    ArBridge::get_instance()->send_message(AR_MSG_EVENT, data);
}

// An event without a kind belongs to no category: it only ends what runs.
int category_of(const GestureEvent& event) {
    return event.get_kind() == GESTURE_NONE ? 0 : event.get_category();
}

// Every kind from GESTURE_CLICK to GESTURE_SWIPE in enum order counts as discrete.
bool is_discrete(int kind) { return kind >= GESTURE_CLICK && kind <= GESTURE_SWIPE; }

// A missing key reads as 0, so a missing flag counts as off.
int config_int(const MapData& map, const char* key) {
    const int* value = map.get_int(key);
    return value ? *value : 0;
}

float config_float(const MapData& map, const char* key) {
    const float* value = map.get_float(key);
    return value ? *value : 0.0f;
}

}  // namespace

// With a null scene, no properties are declared and no models are made, so get_interaction_model
// returns null and on_gesture ignores every event.
GestureController::GestureController(Scene* scene, RayCaster* ray_caster) : _scene(scene), _ray_caster(ray_caster) {
    if (!scene) return;
    _compat = is_compat_version();
    declare_properties();
    _models.push_back(std::make_shared<BaseInteractionModel>(scene));
    _models.push_back(std::make_shared<PlaneMoveModel>(scene));
    _models.push_back(std::make_shared<SpaceMoveModel>(scene));
    _models.push_back(std::make_shared<RotateModel>(scene));
    _models.push_back(std::make_shared<ScaleModel>(scene));
}

// Each gesture gets its own mapping key, for example
// "continuous_interaction_mapping/gesture_two_finger_pinch".
void GestureController::declare_properties() {
    declare_property("default_responser_enabled", typeid(bool));
    declare_property("default_continuous_interaction_enabled", typeid(bool));
    declare_property("move_end_callback_enabled", typeid(bool));
    declare_property(k_mapping_key, typeid(std::string));
    for (const GestureName& gesture : k_gesture_names) {
        declare_property(std::string(k_mapping_key) + "/" + gesture.name, typeid(std::string));
    }
    for (const ForwardedKey& key : k_forwarded_keys) {
        declare_property(std::string(key.group) + "/" + key.name, *key.value_type);
    }
}

void GestureController::on_set_property(const std::string& key, const std::string& group, const std::string& name,
                                        const void* value) {
    if (key == "default_responser_enabled") {
        // Both flags are stored inverted, so their false default means enabled.
        _responder_disabled = !*static_cast<const bool*>(value);
    } else if (key == "default_continuous_interaction_enabled") {
        _continuous_disabled = !*static_cast<const bool*>(value);
    } else if (key == k_mapping_key) {
        const auto& mapping = *static_cast<const std::string*>(value);
        // The value is "gesture-interaction", split at the first dash. For example,
        // "gesture_two_finger_pinch-interaction_scale_up" binds pinch to scale up. A value with no
        // dash, or nothing after it, is ignored.
        const size_t dash = mapping.find('-');
        if (dash == std::string::npos || dash + 1 == mapping.size()) return;
        map_gesture(mapping.substr(0, dash), mapping.substr(dash + 1));
    } else if (const ForwardedKey* forwarded = find_forwarded(group, name)) {
        BaseInteractionModel* model = get_interaction_model(forwarded->type);
        // The type check ensures the model found at that index is the one the key targets.
        if (model && model->get_type() == forwarded->type) {
            model->set_property_value(forwarded->model_key, value, *forwarded->value_type);
        }
    }
}

void GestureController::on_get_property(const std::string& key, const std::string& group, const std::string& name,
                                        void* out) {
    if (key == "default_responser_enabled") {
        *static_cast<bool*>(out) = !_responder_disabled;
    } else if (key == "default_continuous_interaction_enabled") {
        *static_cast<bool*>(out) = !_continuous_disabled;
    } else if (group == k_mapping_key) {
        const int kind = gesture_kind(name);
        if (kind != GESTURE_NONE) *static_cast<std::string*>(out) = _mapping_name(kind);
    } else if (const ForwardedKey* forwarded = find_forwarded(group, name)) {
        BaseInteractionModel* model = get_interaction_model(forwarded->type);
        if (model && model->get_type() == forwarded->type) {
            model->get_property_value(forwarded->model_key, out, *forwarded->value_type);
        }
    }
}

// For scale, the model tells whether this kind is its up or its down gesture.
std::string GestureController::_mapping_name(int kind) const {
    const auto mapped = _gesture_map.find(kind);
    if (mapped == _gesture_map.end()) return "interaction_none";
    const int type = mapped->second->get_type();
    if (type == INTERACTION_SCALE) {
        const auto* scale = static_cast<const ScaleModel*>(mapped->second.get());
        if (scale->get_up_kind() == kind) return "interaction_scale_up";
        if (scale->get_down_kind() == kind) return "interaction_scale_down";
        return "";
    }
    for (const InteractionName& interaction : k_interaction_names) {
        if (interaction.type == type) return interaction.name;
    }
    return "";
}

// Unknown gesture or interaction names are ignored.
void GestureController::map_gesture(const std::string& gesture, const std::string& interaction) {
    const int kind = gesture_kind(gesture);
    if (kind == GESTURE_NONE) return;
    for (const InteractionName& candidate : k_interaction_names) {
        if (interaction == candidate.name) {
            bind_gesture(kind, candidate.type, candidate.direction);
            return;
        }
    }
}

void GestureController::bind_gesture(int kind, int type, int direction) {
    // Only the four continuous kinds can be bound, and only to a type that has a model.
    if (kind < GESTURE_SINGLE_FINGER_SCROLL || kind > GESTURE_TWO_FINGER_UNPINCH) return;
    if (type < INTERACTION_NONE || type >= static_cast<int>(_models.size())) return;
    const bool scroll = kind == GESTURE_SINGLE_FINGER_SCROLL || kind == GESTURE_TWO_FINGER_SCROLL;
    if (scroll && type == INTERACTION_SCALE) return;
    // Scrolls cannot scale, and pinches can only scale or do nothing. Example: binding a pinch to
    // rotate stops here.
    if (!scroll && type != INTERACTION_NONE && type != INTERACTION_SCALE) return;
    // A new binding for a gesture replaces the old one.
    _gesture_map[kind] = _models[type];
    if (type == INTERACTION_SCALE) static_cast<ScaleModel*>(_models[type].get())->set_gesture_direction(kind, direction);
}

void GestureController::load_interaction_config(const MapData* environment) {
    const MapData* info = environment ? environment->get_map_data("interactioninfo") : nullptr;
    // When there is no "continuous_mapping", the plane, space and scale settings are skipped as
    // well.
    if (!info) return;
    const MapData* mapping = info->get_map_data("continuous_mapping");
    if (!mapping) return;
    for (int i = 0; i < k_configured_gesture_count; ++i) {
        const std::string* interaction = mapping->get_string_p(k_gesture_names[i].name);
        if (interaction) map_gesture(k_gesture_names[i].name, *interaction);
    }
    if (const MapData* plane = info->get_map_data("plane_move_config")) {
        const bool radius = config_int(*plane, "limit_radius") != 0;
        set_property_bool("interaction_plane_move/limit_radius_enabled", radius);
        // The radius range is set only when the limit is on. The step length is set either way.
        if (radius) {
            set_property_vec2("interaction_plane_move/limit_radius",
                              ARVec2(config_float(*plane, "radius_min"), config_float(*plane, "radius_max")));
        }
        set_property_bool("interaction_plane_move/limit_step_length_enabled",
                          config_int(*plane, "limit_step_length") != 0);
        set_property_float("interaction_plane_move/limit_step_length", config_float(*plane, "step_length"));
        set_property_bool("interaction_plane_move/limit_far_frustum_enabled",
                          config_int(*plane, "limit_far_frustum") != 0);
        set_property_bool("interaction_plane_move/move_end_callback_enabled",
                          config_int(*plane, "move_leave_callback") != 0);
    }
    if (const MapData* space = info->get_map_data("space_move_config")) {
        set_property_bool("interaction_space_move/radius_invariant_enabled",
                          config_int(*space, "limit_radius_invariant") != 0);
    }
    if (const MapData* scale = info->get_map_data("scale_config")) {
        const bool factor = config_int(*scale, "limit_distance_factor") != 0;
        set_property_bool("interaction_scale_up/distance_factor_enabled", factor);
        // One flag switches the distance factor for both scale directions.
        set_property_bool("interaction_scale_down/distance_factor_enabled", factor);
    }
}

void GestureController::set_responser(ARNode* node) { set_responser_entity(script_node_entity(node)); }

void GestureController::set_responser_entity(Entity* entity) {
    // A null entity keeps the previous responder.
    if (entity) _responder = entity->get_weak_ptr();
}

BaseInteractionModel* GestureController::get_interaction_model(int index) const {
    if (index < 0 || index >= static_cast<int>(_models.size())) return nullptr;
    return _models[index].get();
}

// The first move binding in the order of gesture kinds wins.
int GestureController::get_move_interaction_type() const {
    for (const auto& entry : _gesture_map) {
        const int type = entry.second->get_type();
        if (type == INTERACTION_PLANE_MOVE || type == INTERACTION_SPACE_MOVE) return type;
    }
    return INTERACTION_NONE;
}

void GestureController::forget_entity(Entity* entity) {
    if (!entity) return;
    if (_responder.lock().get() == entity) {
        _responder.reset();
    } else if (_target.lock().get() == entity) {
        _target.reset();
    }
}

void GestureController::on_gesture(const GestureEvent* event) {
    if (!_scene || !event) return;
    // Events with no kind fall into category 0 and take the continuous path, where they end what
    // runs.
    if (category_of(*event) == GESTURE_CATEGORY_DISCRETE) {
        _on_discrete(*event);
    } else {
        _on_continuous(*event);
    }
}

void GestureController::_on_discrete(const GestureEvent& event) {
    float center[2];
    // Without a centre or a ray caster, the event is dropped and _last_kind stays as it was.
    if (!event.get_center(center) || !_ray_caster) return;
    const glm::vec2 point(center[0], center[1]);
    const int kind = event.get_kind();
    HitResult hud_hits;
    _ray_caster->hud_hit_test(_ray_caster->hud_ray_from_screen(point), &hud_hits);
    hud_hits.sort_by_distance();
    HitResult scene_hits;
    const Ray ray = _ray_caster->ray_from_screen(point);
    // Older cases use the old click test for single clicks only.
    if (!_compat && kind == GESTURE_CLICK) {
        _ray_caster->old_click_hit_test(ray, &scene_hits);
    } else {
        _ray_caster->hit_test(ray, &scene_hits);
    }
    scene_hits.sort_by_distance();
    _click_dispatch(kind, hud_hits, scene_hits);
    _notify_update_handler(event);
    // The remembered kind lets a clear that follows a discrete gesture be swallowed.
    _last_kind = kind;
}

void GestureController::_on_continuous(const GestureEvent& event) {
    const int kind = event.get_kind();
    const int category = category_of(event);
    // A clear right after a discrete gesture belongs to it and reaches neither the models nor the
    // update handler.
    if (kind == GESTURE_CLEAR && is_discrete(_last_kind)) {
        _last_kind = kind;
        return;
    }
    // Example: a pinch after a clear begins, the next pinch moves, and the clear ends it.
    int phase = GESTURE_PHASE_MOVE;
    if (category == 0 || kind == GESTURE_CLEAR) {
        phase = GESTURE_PHASE_END;
    } else if (_last_kind == GESTURE_NONE || _last_kind == GESTURE_CLEAR) {
        phase = GESTURE_PHASE_BEGIN;
    }
    GestureEvent staged = event;
    staged.set_phase(phase);

    // With the default responder disabled, each continuous gesture goes to the set responder and
    // no pick is made.
    if (_responder_disabled) {
        _target = category == GESTURE_CATEGORY_CONTINUOUS ? _responder : std::weak_ptr<Entity>();
    } else if (category == GESTURE_CATEGORY_CONTINUOUS && phase == GESTURE_PHASE_BEGIN) {
        // When no target is found, the event is dropped. Its kind is still recorded, so later
        // events of this gesture arrive as moves and no new pick is tried before a clear.
        if (!_pick_target(staged)) {
            _last_kind = kind;
            return;
        }
    } else if (category != GESTURE_CATEGORY_CONTINUOUS) {
        _target.reset();
    }
    // The shared pointer keeps the target alive while the model works on it.
    const std::shared_ptr<Entity> target = _target.lock();
    if (!target) {
        _last_kind = kind;
        return;
    }
    if (!_continuous_disabled && category == GESTURE_CATEGORY_CONTINUOUS) {
        // Gesture kinds that have no binding do nothing here, but the update handler still runs.
        if (kind >= GESTURE_SINGLE_FINGER_SCROLL && kind <= GESTURE_TWO_FINGER_UNPINCH) {
            const auto mapped = _gesture_map.find(kind);
            if (mapped != _gesture_map.end()) mapped->second->apply(&staged, target.get());
        } else if (kind == GESTURE_CLEAR) {
            // The clear goes to the model of the gesture that was running.
            const auto mapped = _gesture_map.find(_last_kind);
            // A pinch ends on the scale model only when the platform flags its clear.
            if (mapped != _gesture_map.end() &&
                (mapped->second->get_type() != INTERACTION_SCALE || staged.get_flag())) {
                mapped->second->apply(&staged, target.get());
            }
            // With touch zones on, each clear forgets the target, so the next gesture picks again.
            if (_scene->get_user_interaction_config().enable_touch_zone) _target.reset();
        }
    }
    _last_kind = kind;
    _notify_update_handler(staged);
}

void GestureController::_notify_update_handler(const GestureEvent& event) const {
    // A negative id means no Lua update handler is set.
    if (_handler_id < 0) return;
    if (LuaHandler* lua = world_lua_handler()) lua->invoke_lua_callback(_handler_id, "<ae::GestureEvent>", &event);
}

bool GestureController::_pick_target(const GestureEvent& event) {
    Entity* root = _scene->get_root_entity();
    // Without touch zones, the scene's root is the target and the pick always succeeds.
    if (!_scene->get_user_interaction_config().enable_touch_zone) {
        _target = root ? root->get_weak_ptr() : std::weak_ptr<Entity>();
        return true;
    }
    if (!_ray_caster) return false;
    const glm::vec2 point = event.pos.to_glm();
    HitResult hits;
    // Compatible cases test the ray against entity boxes. Older cases use touch-zone hits and keep
    // at most one.
    if (_compat) {
        _ray_caster->hit_test(_ray_caster->ray_from_screen(point), &hits);
    } else {
        _ray_caster->collect_touch_zone_hits(root, &hits, point, false);
        if (hits.entries.size() > 1) hits.entries.resize(1);
    }
    hits.sort_by_distance();
    if (hits.entries.empty()) return false;
    // The first hit becomes the target once any hit has a touch-zone radius of at least 1.
    // Otherwise the target stays as it was, yet the pick still counts as made.
    for (const HitEntry& entry : hits.entries) {
        // A radius whose whole part is above 0, asked without a conversion: the radius comes from
        // the case and may be any float.
        if (entry.entity->get_touch_zone_radius() >= 1.0f) {
            _target = hits.entries.front().entity->get_weak_ptr();
            break;
        }
    }
    return true;
}

// Scene hits are tried only when no HUD handler fired. A double click always relocates the scene
// and sends its event for the root.
void GestureController::_click_dispatch(int kind, const HitResult& hud_hits, const HitResult& scene_hits) {
    if (!_fire_hit_handlers(kind, hud_hits)) {
        if (!_compat && kind == GESTURE_CLICK) {
            for (const HitEntry& entry : scene_hits.entries) {
                if (_legacy_click(entry.entity)) break;
            }
        } else {
            _fire_hit_handlers(kind, scene_hits);
        }
    }
    if (kind == GESTURE_DOUBLE_CLICK) {
        if (WorldHost* host = get_world_host()) host->relocate_current_scene();
        if (Entity* root = _scene->get_root_entity()) send_event(kind, root->get_name());
    }
}

bool GestureController::_fire_hit_handlers(int kind, const HitResult& hits) {
    // A double click has no event word, so no script-node handler is looked up for it. Code 0 is
    // the click handler and code 1 the long-press handler.
    const char* event = kind == GESTURE_CLICK ? "click" : kind == GESTURE_LONG_PRESS ? "long_press" : "";
    const int code = kind == GESTURE_CLICK ? 0 : 1;
    WorldHost* host = get_world_host();
    // Handlers may remove entities: each hit is held weakly and looked at only while it lives.
    std::vector<std::weak_ptr<Entity>> entities;
    for (const HitEntry& entry : hits.entries) entities.push_back(entry.entity->get_weak_ptr());
    // Hits are visited nearest first. One entity may fire both its own handler and its node's, and
    // the walk stops after the first entity that handled anything.
    for (const std::weak_ptr<Entity>& reference : entities) {
        const std::shared_ptr<Entity> entity = reference.lock();
        if (!entity) continue;
        const std::string name = entity->get_name();
        bool handled = false;
        if (kind == GESTURE_CLICK || kind == GESTURE_LONG_PRESS) {
            const int id = entity->get_event_handler(code);
            if (id != -1) {
                send_event(kind, name);
                if (host) host->call_script_handle(id);
                handled = true;
            }
        }
        ARNode* node = *event ? script_node_with_name(_scene, name) : nullptr;
        const int id = node ? script_node_handler(node, event) : -1;
        if (id != -1) {
            send_event(kind, name);
            if (host) host->call_kept_function(id);
            handled = true;
        }
        if (handled) return true;
    }
    return false;
}

// Climbs from the hit entity through its parents until one handles the click, and returns false at
// a null parent. An entity's own handler counts only when the entity is touchable.
bool GestureController::_legacy_click(Entity* entity) {
    if (!entity) return false;
    WorldHost* host = get_world_host();
    const int id = entity->get_event_handler(0);
    if (id != -1 && entity->is_touchable()) {
        send_event(GESTURE_CLICK, entity->get_name());
        if (host) host->call_script_handle(id);
        return true;
    }
    if (ARNode* node = script_node_with_name(_scene, entity->get_name())) {
        const int node_id = script_node_handler(node, "click");
        if (node_id != -1) {
            send_event(GESTURE_CLICK, entity->get_name());
            if (host) host->call_kept_function(node_id);
            return true;
        }
    }
    return _legacy_click(entity->get_parent());
}

}  // namespace ae

/*
 * Wraps an engine Entity for scripts. A node holds its entity weakly and fetches it through
 * get_entity on each use. Nodes made for other entities, such as children, parents and cameras,
 * are owned by the node that asked for them and registered per entity, so the same entity keeps
 * returning the same node. Binding an entity installs update callbacks that look the node up in
 * the registry and run its Lua update handler and its observer checks. Reparenting moves entities
 * between bindings and the script scene's detached list and refuses cycles.
 */
#include "engine/warpper/ar_node.h"

#include <cmath>
#include <limits>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/log/log.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_material.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/live_wrappers.h"
#include "engine/warpper/node_registry.h"

namespace ae {

namespace {

// The events set_interaction_event_handler accepts; "update" is set only through
// set_update_handler.
const char* const k_interaction_events[] = {"click", "long_press", "button_state_changed"};

bool is_interaction_event(const std::string& event) {
    for (const char* known : k_interaction_events) {
        if (event == known) return true;
    }
    return false;
}

// Both callbacks find the node through the registry at each call, never through a pointer kept on
// the entity: the node may be gone, or another node may stand for the entity by now.
void on_entity_update(Entity* entity, float interval) {
    if (ARNode* node = registered_node(entity)) node->call_update_handler(interval);
}

void on_entity_late_update(Entity* entity, float) {
    if (ARNode* node = registered_node(entity)) node->check_observers();
}

// Null when the current scene is not a script scene.
ARScene* current_script_scene() { return dynamic_cast<ARScene*>(world_current_scene()); }

// Walks from entity up through its parents; true when candidate is the entity itself or any of its
// ancestors.
bool is_ancestor_or_self(const Entity* candidate, const Entity* entity) {
    for (const Entity* e = entity; e; e = e->get_parent()) {
        if (e == candidate) return true;
    }
    return false;
}

// Takes the entity out of the binding or the scene list that holds it, so that it has no owner
// left when it is handed to another. False when it hangs nowhere this node can reach.
void release_from_owner(Entity* entity) {
    // Owners are tried in order: the parent's binding, then the script scene's detached list, then
    // the world scene, which is reached only if neither of the first two claimed the entity.
    if (Entity* parent = entity->get_parent()) {
        if (BindingComponent* binding = parent->get_binding()) binding->remove_child(entity);
        entity->set_parent(nullptr);
        return;
    }
    Scene* scene = world_current_scene();
    if (ARScene* script_scene = dynamic_cast<ARScene*>(scene)) {
        if (script_scene->take_detached_entity(entity)) return;
    }
    if (scene && scene->get_world_scene()) scene->get_world_scene()->detach_entity(entity);
}

}  // namespace

ARNode::ARNode() {
    enter_live_wrapper(this, WrapperKind::Node);
    ARNode::declare_properties();
    // Every handler slot starts at -1, which call_update_handler and get_interaction_event_handler
    // treat as unset.
    for (const char* event : {"update", "click", "long_press", "button_state_changed"}) _handlers[event] = -1;
}

ARNode::~ARNode() {
    // Only nodes made by node_for_entity have _registered_as set, so only they unregister.
    if (_registered_as) unregister_node(_registered_as, this);
    release_owned_nodes();
    _placeholder.reset();
    if (Entity* entity = get_entity()) {
        // The callbacks are cleared only when this node is still the registered one, or when none
        // is; if another node now stands for the entity, its callbacks stay.
        if (registered_node(entity) == this || !registered_node(entity)) {
            entity->set_update_callback(nullptr);
            entity->set_late_update_callback(nullptr);
        }
    }
    _materials.clear();
    _material_store.clear();
    leave_live_wrapper(this);
}

void ARNode::release_owned_nodes() {
    _owned_nodes.clear();
}

// Gives the caller ownership of a node made by node_for_entity; yields null for a null node, an
// ownerless node, or one its owner no longer lists.
std::unique_ptr<ARNode> ARNode::take_from_owner(ARNode* node) {
    ARNode* owner = node ? node->_owner : nullptr;
    if (!owner) return nullptr;
    for (auto it = owner->_owned_nodes.begin(); it != owner->_owned_nodes.end(); ++it) {
        if (it->get() != node) continue;
        std::unique_ptr<ARNode> taken = std::move(*it);
        owner->_owned_nodes.erase(it);
        taken->_owner = nullptr;
        return taken;
    }
    return nullptr;
}

// Moves the nodes whose entity still lives to heir, keeping their order; the rest are compacted to
// the front through kept and the tail of emptied slots is erased. Example: owned [A live, B dead,
// C live] leaves [B] here and appends A and C to heir.
void ARNode::hand_live_nodes_to(ARNode& heir) {
    auto kept = _owned_nodes.begin();
    for (auto& owned : _owned_nodes) {
        if (owned->get_entity()) {
            owned->_owner = &heir;
            heir._owned_nodes.push_back(std::move(owned));
        } else {
            *kept++ = std::move(owned);
        }
    }
    _owned_nodes.erase(kept, _owned_nodes.end());
}

ARNode* ARNode::node_for_entity(Entity* entity) {
    // The placeholder is made on the first call, whatever the argument.
    if (!_placeholder) _placeholder = std::make_unique<ARNode>();
    if (!entity) return nullptr;
    // A node already registered for the entity is returned, even when another node owns it.
    if (ARNode* known = registered_node(entity)) return known;
    // Entities with a camera get an ARCamera, so scripts reach camera members on it.
    std::unique_ptr<ARNode> node = entity->get_camera() ? std::make_unique<ARCamera>() : std::make_unique<ARNode>();
    node->bind_entity(entity);
    ARNode* made = node.get();
    made->_owner = this;
    made->_registered_as = entity;
    _owned_nodes.push_back(std::move(node));
    register_node(entity, made);
    return made;
}

void ARNode::bind_entity(Entity* entity) {
    if (!entity) return;
    _entity = entity->get_weak_ptr();
    // The weak pointer may already be expired; then no callbacks are installed.
    if (_entity.expired()) return;
    entity->set_update_callback(on_entity_update);
    entity->set_late_update_callback(on_entity_late_update);
}

Entity* ARNode::get_entity() const { return _entity.lock().get(); }

std::string ARNode::get_name() const {
    Entity* entity = get_entity();
    return entity ? entity->get_name() : std::string();
}

ARNode* ARNode::sub_node_with_name(const std::string& name) {
    Entity* entity = get_entity();
    if (!entity) return nullptr;
    Entity* found = entity->find_entity_by_name(name);
    if (!found) {
        // A missing name is logged here, and both callers then see null.
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not find a sub node named:%s\n", name.c_str());
        return nullptr;
    }
    return node_for_entity(found);
}

ARNode* ARNode::get_sub_node_by_name(const std::string& name) {
    ARNode* node = sub_node_with_name(name);
    // A missing sub node yields the placeholder instead of null, so script calls on the result
    // still have a node to act on.
    return node ? node : get_placeholder();
}

ARNode* ARNode::parent_node() {
    Entity* entity = get_entity();
    // For a root entity, get_parent gives null and node_for_entity returns null for it.
    return entity ? node_for_entity(entity->get_parent()) : nullptr;
}

void ARNode::add_sub_node(ARNode* child) {
    Entity* entity = get_entity();
    if (!child) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "add_sub_node needs a node, %s got none\n", get_name().c_str());
        return;
    }
    Entity* child_entity = child->get_entity();
    if (!entity || !child_entity) return;
    // Refuses to put a node under its own descendant: adding A under its grandchild C walks C, B,
    // A and meets A.
    if (is_ancestor_or_self(child_entity, entity)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s can not be a sub node of %s, which it holds\n",
               child_entity->get_name().c_str(), entity->get_name().c_str());
        return;
    }
    // The binding is created if missing; the child is released from its current owner only after
    // that, so a failed binding leaves the child where it was.
    BindingComponent* binding = entity->ensure_binding();
    if (!binding) return;
    release_from_owner(child_entity);
    binding->add_child(child_entity);
}

void ARNode::remove_sub_node(const std::string& name) {
    ARNode* child = sub_node_with_name(name);
    Entity* entity = get_entity();
    Entity* child_entity = child ? child->get_entity() : nullptr;
    // A name that resolves to this node's own entity is refused as well.
    if (!child_entity || child_entity == entity) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s is not a sub node of %s\n", name.c_str(),
               get_property_string("name").c_str());
        return;
    }
    BindingComponent* binding = entity->get_binding();
    ARScene* scene = current_script_scene();
    // A detached entity needs an owner: without a script scene to keep it, it stays where it is.
    if (!binding || !scene) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "%s stays under %s: no scene keeps detached nodes\n", name.c_str(),
               entity->get_name().c_str());
        return;
    }
    // Only a child the binding actually held is detached and handed to the scene.
    if (binding->remove_child(child_entity)) {
        child_entity->set_parent(nullptr);
        scene->keep_detached_entity(child_entity);
    }
}

void ARNode::reset_transform() {
    if (Entity* entity = get_entity()) entity->reset_transform();
}

BoundingBox ARNode::get_bounding_box() const {
    Entity* entity = get_entity();
    // A missing entity yields a default-constructed box.
    return entity ? entity->update_bounding_box() : BoundingBox();
}

OBB ARNode::get_corners() const {
    Entity* entity = get_entity();
    if (!entity) {
        OBB zero;
        zero.axes = {};
        return zero;
    }
    // The local bounds become an oriented box, which is then moved into world space by the
    // entity's world matrix; a missing entity gives a default box with zeroed axes.
    const EntityBox& local = entity->calculate_bounds(true);
    OBB box = OBB::from_box(local.center, local.half_extents);
    box.transform(entity->get_world_matrix(), nullptr);
    return box;
}

void ARNode::set_update_handler(int function_id) { _handlers["update"] = function_id; }

void ARNode::set_interaction_event_handler(const std::string& event, int function_id) {
    // Names outside the known interaction events are ignored silently.
    if (is_interaction_event(event)) _handlers[event] = function_id;
}

int ARNode::get_interaction_event_handler(const std::string& event) const {
    auto found = _handlers.find(event);
    // Events never set read -1, the same as the constructor defaults.
    return found == _handlers.end() ? -1 : found->second;
}

void ARNode::set_event_handler(int event, int handler) {
    // Separate from the named Lua handlers: a numeric event id and handler are passed straight to
    // the entity.
    if (Entity* entity = get_entity()) entity->set_event_handler(event, handler);
}

void ARNode::call_update_handler(float interval) {
    const int id = _handlers["update"];
    if (id == -1) return;
    // Single precision on purpose: scripts have always seen 59 for a 1/60 s frame.
    const float rate = 1.0f / interval;
    // Example: an interval of 0 gives an infinite rate, which passes no branch and stays INT_MAX;
    // a NaN rate gives 0; a negative interval gives a negative count, bounded at INT_MIN. The
    // 2147483648 bound keeps the floored value convertible to int.
    int frames = std::numeric_limits<int>::max();
    if (std::isnan(rate)) {
        frames = 0;
    } else if (rate < static_cast<float>(std::numeric_limits<int>::min())) {
        frames = std::numeric_limits<int>::min();
    } else if (rate < 2147483648.0f) {
        frames = static_cast<int>(std::floor(rate));
    }
    ARApplicationController* controller = ARApplicationController::peek_instance();
    // Without a controller or a Lua handler, the update call is skipped silently.
    LuaHandler* handler = controller ? controller->get_lua_handler() : nullptr;
    if (handler) handler->invoke_lua_callback(id, "i", frames);
}

void ARNode::pin_to_node(ARNode* target, const ARVec3& offset, const ARVec3& direction) {
    Entity* entity = get_entity();
    if (!target) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "pin_to_node needs a node, %s got none\n", get_name().c_str());
        return;
    }
    Entity* anchor = target->get_entity();
    if (!entity || !anchor) return;
    // Components within 0.001 of zero count as unset: an offset of (0.0005, 0, 0) is passed as not
    // given.
    auto significant = [](const ARVec3& v) {
        return std::fabs(v.x) > 0.001f || std::fabs(v.y) > 0.001f || std::fabs(v.z) > 0.001f;
    };
    entity->set_screen_anchor(anchor, significant(offset), offset.to_glm(), significant(direction), direction.to_glm());
}

void ARNode::attach_hud_to_node(ARNode* target, float ox, float oy, float oz, float dx, float dy, float dz) {
    pin_to_node(target, ARVec3(ox, oy, oz), ARVec3(dx, dy, dz));
}

void ARNode::unpin() {
    if (Entity* entity = get_entity()) entity->clear_screen_anchor();
}

void ARNode::set_hud_position(float x, float y, bool in_ratio) {
    // The entity takes the ratio flag before the coordinates.
    if (Entity* entity = get_entity()) entity->set_hud_position(in_ratio, x, y);
}

bool ARNode::add_component_to_entity(int type) {
    Entity* entity = get_entity();
    // True only when the entity lives and add_component returns a component.
    return entity && entity->add_component(type) != nullptr;
}

}  // namespace ae

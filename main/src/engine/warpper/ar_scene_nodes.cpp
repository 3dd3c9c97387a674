// The script scene's nodes: lookups by name, empty nodes and clones made outside the world scene,
// and removal, whose entities are deleted later on the IO thread.
#include <algorithm>

#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/input/gesture_controller.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_loader.h"
#include "engine/log/log.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_scene.h"
#include "engine/warpper/ar_scene.h"
#include "engine/warpper/node_registry.h"

namespace ae {

namespace {

// Origins of entities the scene makes outside a load.
enum EntityOrigin : int {
    ORIGIN_CLONE = 1,
    ORIGIN_EMPTY_NODE = 2,
};

constexpr int k_frame_picture_component = 8;

// Loaded names may carry a tag, "door(a)"; a clone's children match its source's by the rest.
std::string untagged(const std::string& name) {
    const size_t close = name.find(')');
    return close == std::string::npos ? name : name.substr(close + 1);
}

void copy_clone_state(Entity* source, Entity* clone) {
    clone->set_world_matrix(source->get_world_matrix());
    clone->set_visible(source->is_visible());
    clone->set_transparent(source->is_transparent());
    clone->set_record_flag(source->get_record_flag());
    clone->set_touchable(source->is_touchable());
    clone->set_balance_out_imu(source->get_balance_out_imu());
    clone->set_cast_shadow(source->get_cast_shadow());
    clone->set_receive_shadow(source->get_receive_shadow());
    clone->set_min_scale(source->get_min_scale());
    clone->set_max_scale(source->get_max_scale());
    clone->set_node_kind(ORIGIN_CLONE);
    BindingComponent* from = source->get_binding();
    BindingComponent* to = clone->get_binding();
    if (!from || !to) return;
    for (Entity* source_child : from->get_children()) {
        for (Entity* clone_child : to->get_children()) {
            if (untagged(source_child->get_name()) == untagged(clone_child->get_name())) {
                copy_clone_state(source_child, clone_child);
            }
        }
    }
}

}  // namespace

ARNode* ARScene::node_with_name(const std::string& name) {
    Entity* entity = find_entity_by_name(name);
    if (!entity && name == "camera_entity") entity = find_first_camera_entity(PROJECTION_PERSPECTIVE);
    if (!entity) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "could not find a node named:%s\n", name.c_str());
    return node_for_entity(entity);
}

ARNode* ARScene::get_node_by_name(const std::string& name) {
    ARNode* node = node_with_name(name);
    return node ? node : get_placeholder();
}

Entity* ARScene::find_scene_entity(const std::string& name) const {
    if (Entity* found = find_entity_by_name(name)) return found;
    for (const auto& detached : _detached_entities) {
        if (Entity* found = detached->find_entity_by_name(name)) return found;
    }
    return nullptr;
}

ARNode* ARScene::create_empty_node(const MapData* config) {
    if (!config) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create_empty_node failed!!! no config given\n");
        return nullptr;
    }
    const std::string name = config->get_string("name");
    if (find_entity_by_name(name)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create_empty_node failed!!!scene has a node named: %s\n", name.c_str());
        return nullptr;
    }
    auto* entity = new Entity(name);
    if (config->get_int_or("image_sequence_enabled", 0) != 0) {
        const auto& components = entity->get_components();
        const bool has_frames = std::any_of(components.begin(), components.end(), [](BaseComponent* component) {
            return component->get_type_id() == k_frame_picture_component;
        });
        if (!has_frames) entity->add_component(k_frame_picture_component);
    }
    entity->set_visible(false);
    entity->set_node_kind(ORIGIN_EMPTY_NODE);
    keep_detached_entity(entity);
    return node_for_entity(entity);
}

ARNode* ARScene::clone_node(const std::string& name, const std::string& new_name) {
    Entity* source = find_entity_by_name(name);
    if (!source) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "clone_entity: no entity found can be cloned\n");
        return nullptr;
    }
    std::shared_ptr<NodeInitialData> found;
    for (const auto& description : _node_descriptions) {
        if ((found = NodeInitialData::find_by_name(description, name))) break;
    }
    Entity* clone = nullptr;
    if (found && _loader) {
        auto copy = std::make_shared<NodeInitialData>(*found);
        copy->_name = new_name;
        clone = _loader->build_node_quiet(copy, *this);
        if (clone) _node_descriptions.push_back(copy);
    }
    if (!clone) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "clone_entity: cloned failed\n");
        return nullptr;
    }
    // The clone takes its world matrix relative to the source's parent, then leaves it: a clone
    // waits outside the tree until a script hangs it somewhere.
    BindingComponent* parent = source->get_parent() ? source->get_parent()->get_binding() : nullptr;
    if (parent) parent->add_child(clone);
    copy_clone_state(source, clone);
    if (parent) parent->remove_child(clone);
    clone->set_parent(nullptr);
    keep_detached_entity(clone);
    return node_for_entity(clone);
}

void ARScene::release_node_wrappers(Entity* entity) {
    if (ARNode* node = registered_node(entity)) {
        unregister_node(entity, node);
        if (std::unique_ptr<ARNode> taken = ARNode::take_from_owner(node)) _pending_nodes.push_back(std::move(taken));
    }
    if (BindingComponent* binding = entity->get_binding()) {
        for (Entity* child : binding->get_children()) release_node_wrappers(child);
    }
}

void ARScene::remove_node_by_name(const std::string& name) {
    Entity* entity = find_entity_by_name(name);
    if (!entity) return;
    release_node_wrappers(entity);
    if (entity->get_node_kind() == ORIGIN_CLONE) {
        auto& templates = _node_descriptions;
        templates.erase(std::remove_if(templates.begin(), templates.end(),
                                       [&name](const auto& description) { return description->_name == name; }),
                        templates.end());
    }
    _input_controller.get_gesture_controller()->forget_entity(entity);
    entity->pause();
    // The removal hooks run here, on the thread that runs the frame: physics bodies leave the world
    // before the entity is handed to the IO thread, which then only frees memory.
    entity->mark_removed();
    if (WorldScene* world_scene = get_world_scene()) world_scene->detach_entity(entity);
    entity->set_parent(nullptr);
    _pending_entities.emplace_back(entity);
}

void ARScene::flush_pending_removals() {
    // Wrappers are destroyed here, never inside a script handler that may be running on one of
    // them, and never on the IO thread: the registry and the wrappers' owners are not locked.
    for (auto& node : _pending_nodes) node->hand_live_nodes_to(*this);
    _pending_nodes.clear();
    if (_pending_entities.empty()) return;
    if (_removal_runnable && !_removal_runnable->is_done()) {
        // Still queued on the IO thread: the next removals wait for it. A job nobody else holds
        // any more was dropped unrun (no platform port), so its entities go now.
        if (_removal_runnable.use_count() > 1) return;
        _removal_runnable->cancel();
    }
    _removal_runnable = std::make_shared<RemoveEntityRunnable>(std::move(_pending_entities));
    _pending_entities.clear();
    ArBridge::get_instance()->execute_on_gl_resload_thread(_removal_runnable);
}

void ARScene::reset_root_transforms() {
    if (Entity* root = get_root_entity()) root->reset_transform();
}

void ARScene::keep_detached_entity(Entity* entity) {
    if (!entity) return;
    for (const auto& kept : _detached_entities) {
        if (kept.get() == entity) return;
    }
    _detached_entities.emplace_back(entity);
}

bool ARScene::take_detached_entity(Entity* entity) {
    for (auto it = _detached_entities.begin(); it != _detached_entities.end(); ++it) {
        if (it->get() != entity) continue;
        it->release();
        _detached_entities.erase(it);
        return true;
    }
    return false;
}

}  // namespace ae

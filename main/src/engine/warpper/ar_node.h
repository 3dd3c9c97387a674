// A scene entity as scripts hold it: a weak reference to the entity, so that a node outlives a
// removed entity without reaching it, and the script functions that touch handling calls for the
// node. Nodes are made and kept by their scene, one per entity.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace ae {

class Entity;

class ARNode {
public:
    explicit ARNode(Entity* entity);

    // Null once the entity has been removed.
    Entity* get_entity() const;

    // Keeps the function only for the interaction events "click", "long_press" and
    // "button_state_changed"; other names are ignored.
    void set_interaction_event_handler(const std::string& event, int function_id);
    // -1 when none is kept.
    int get_interaction_event_handler(const std::string& event) const;

private:
    std::weak_ptr<Entity> _entity;
    std::map<std::string, int> _handlers;
};

}  // namespace ae

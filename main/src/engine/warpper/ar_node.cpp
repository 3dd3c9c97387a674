#include "engine/warpper/ar_node.h"

#include "engine/system/world/entity.h"

namespace ae {

namespace {

const char* const k_interaction_events[] = {"click", "long_press", "button_state_changed"};

bool is_interaction_event(const std::string& event) {
    for (const char* known : k_interaction_events) {
        if (event == known) return true;
    }
    return false;
}

}  // namespace

ARNode::ARNode(Entity* entity) {
    if (entity) _entity = entity->get_weak_ptr();
}

Entity* ARNode::get_entity() const { return _entity.lock().get(); }

void ARNode::set_interaction_event_handler(const std::string& event, int function_id) {
    if (is_interaction_event(event)) _handlers[event] = function_id;
}

int ARNode::get_interaction_event_handler(const std::string& event) const {
    auto found = _handlers.find(event);
    return found == _handlers.end() ? -1 : found->second;
}

}  // namespace ae

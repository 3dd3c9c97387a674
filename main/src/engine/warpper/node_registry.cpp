#include "engine/warpper/node_registry.h"

#include <map>

#include "engine/warpper/ar_node.h"

namespace ae {

namespace {

// Nodes and their callbacks run on the thread that runs the scripts and the frame; not locked.
std::map<Entity*, ARNode*>& registry() {
    static std::map<Entity*, ARNode*> s_registry;
    return s_registry;
}

}  // namespace

ARNode* registered_node(Entity* entity) {
    if (!entity) return nullptr;
    auto found = registry().find(entity);
    if (found == registry().end() || !found->second) return nullptr;
    return found->second->get_entity() == entity ? found->second : nullptr;
}

void register_node(Entity* entity, ARNode* node) {
    if (entity) registry()[entity] = node;
}

void unregister_node(Entity* entity, const ARNode* node) {
    auto found = registry().find(entity);
    if (found != registry().end() && found->second == node) registry().erase(found);
}

size_t registered_node_count() { return registry().size(); }

}  // namespace ae

/*
 * Keeps one node per entity address and makes a fresh one when the cached node no longer holds
 * that entity.
 */
#include "engine/warpper/scene_nodes.h"

namespace ae {

ARNode* SceneNodes::node_for(Entity* entity) {
    if (!entity) return nullptr;
    // operator[] inserts a null slot the first time an entity is seen, and the check below fills
    // it.
    ARNode*& node = _by_entity[entity];
    if (!node || node->get_entity() != entity) {
        _nodes.push_back(std::make_unique<ARNode>(entity));
        node = _nodes.back().get();
    }
    return node;
}

}  // namespace ae

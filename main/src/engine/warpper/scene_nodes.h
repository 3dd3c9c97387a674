// The script nodes of one scene, one per entity. Scripts may hold a node longer than its entity
// lives, so a node stays with the scene until the scene goes; an entity made later at a removed
// one's address gets a node of its own.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/warpper/ar_node.h"

namespace ae {

class Entity;

class SceneNodes {
public:
    // The entity's node, made on first request; null for a null entity.
    ARNode* node_for(Entity* entity);

private:
    std::unordered_map<const Entity*, ARNode*> _by_entity;
    std::vector<std::unique_ptr<ARNode>> _nodes;
};

}  // namespace ae

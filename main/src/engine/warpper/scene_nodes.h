// The script nodes of one scene, one per entity, made on the scene's owner node: until the scene is
// a node itself, this owner is the node that asks for, and keeps, the nodes the scene hands out.
#pragma once

#include "engine/warpper/ar_node.h"

namespace ae {

class Entity;

class SceneNodes {
public:
    // The entity's node, made on first request; null for a null entity.
    ARNode* node_for(Entity* entity) { return _owner.node_for_entity(entity); }

private:
    ARNode _owner;
};

}  // namespace ae

// The builders that turn a completed node description into an entity with the components its
// type needs, one per type code. The caller attaches the entity; builders attach only what they
// make below it. Every builder gives null when the load is cancelled.
#pragma once

namespace ae {

class Entity;
class NodeInitialData;
class SceneLoadTarget;
class SceneLoader;

Entity* build_node_of_type(SceneLoadTarget& scene, NodeInitialData& node, SceneLoader& loader);

}  // namespace ae

// The script nodes live in the scene scripting API above this layer, yet hit results name them
// and touch and gesture handling call the script functions they keep. The scene side installs
// this hook when the library loads; until it does there are no nodes and no handlers.
#pragma once

#include <functional>
#include <string>

namespace ae {

class ARNode;
class Entity;
class Scene;

struct ScriptNodeHook {
    // The node of the scene's entity of that name; null (the scene logs why) when there is none.
    std::function<ARNode*(Scene*, const std::string&)> node_with_name;
    // The script function the node keeps for the interaction event, -1 when none.
    std::function<int(const ARNode*, const std::string&)> interaction_handler;
    // The node's entity while it lives, else null.
    std::function<Entity*(const ARNode*)> node_entity;
};

void install_script_node_hook(ScriptNodeHook hook);

// Null without a scene or an installed hook.
ARNode* script_node_with_name(Scene* scene, const std::string& name);
// -1 without a node or an installed hook.
int script_node_handler(const ARNode* node, const std::string& event);
// Null without a node, a live entity or an installed hook.
Entity* script_node_entity(const ARNode* node);

}  // namespace ae

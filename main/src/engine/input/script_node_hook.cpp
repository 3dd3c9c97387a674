#include "engine/input/script_node_hook.h"

namespace ae {

namespace {

// Made on first use and never destroyed: the scene side installs from a static initialiser of its
// own, which may run before this file's, and scenes may still be torn down at exit.
ScriptNodeHook& slot() {
    static ScriptNodeHook* instance = new ScriptNodeHook();
    return *instance;
}

}  // namespace

void install_script_node_hook(ScriptNodeHook hook) { slot() = std::move(hook); }

ARNode* script_node_with_name(Scene* scene, const std::string& name) {
    const ScriptNodeHook& hook = slot();
    return scene && hook.node_with_name ? hook.node_with_name(scene, name) : nullptr;
}

int script_node_handler(const ARNode* node, const std::string& event) {
    const ScriptNodeHook& hook = slot();
    return node && hook.interaction_handler ? hook.interaction_handler(node, event) : -1;
}

Entity* script_node_entity(const ARNode* node) {
    const ScriptNodeHook& hook = slot();
    return node && hook.node_entity ? hook.node_entity(node) : nullptr;
}

}  // namespace ae

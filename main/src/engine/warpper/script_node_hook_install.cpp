// Gives the input layer below the script nodes of the scene scripting API when the library loads:
// hit results name nodes, and touch handling calls the functions nodes keep.
#include "engine/input/script_node_hook.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

[[maybe_unused]] const bool s_installed = [] {
    ScriptNodeHook hook;
    // The world may hold scenes that are no script scenes; those have no nodes.
    hook.node_with_name = [](Scene* scene, const std::string& name) -> ARNode* {
        auto* script_scene = dynamic_cast<ARScene*>(scene);
        return script_scene ? script_scene->node_with_name(name) : nullptr;
    };
    hook.interaction_handler = [](const ARNode* node, const std::string& event) {
        return node->get_interaction_event_handler(event);
    };
    hook.node_entity = [](const ARNode* node) { return node->get_entity(); };
    install_script_node_hook(std::move(hook));
    return true;
}();

}  // namespace

}  // namespace ae

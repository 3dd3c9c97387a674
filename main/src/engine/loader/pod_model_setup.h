// Builds the entity tree of a model file for a "pod" node: one renderer material per model
// material, one entity with a model render component per model node that is a mesh node or an
// ancestor of one, and a root entity, named by the file, that carries the tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/system/world/pod_render_component.h"

namespace pvr::assets {
class PODModel;
}

namespace ae {

class Entity;
class NodeInitialData;
class NyxaMaterial;

// The new root, or null (nothing made) when the model cannot be read or has no mesh node.
// `model_file` is the file's name without its folder, `entity_name` the name of the node's own
// entity, which prefixes the names of the model's entities.
Entity* create_pod_model_entity(const NodeInitialData& node, const std::string& model_file,
                                const std::string& entity_name, const MaterialOverrides& overrides);

// What the set-up of one model shares between its nodes.
struct PodModelSetup {
    const NodeInitialData& node;
    const pvr::assets::PODModel& model;
    const MaterialOverrides& overrides;
    std::string model_file;
    std::string entity_name;
    std::vector<std::shared_ptr<NyxaMaterial>> materials;  // one per model material, in order
    std::vector<Entity*> entities;                          // one slot per model node
};

// The entity of model node `index`, made (with its ancestors) on first use.
Entity* create_pod_node_entity(PodModelSetup& setup, uint32_t index);

}  // namespace ae

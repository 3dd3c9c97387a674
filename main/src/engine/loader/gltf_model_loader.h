// glTF models of "gltf" scene nodes: the file read with tinygltf, every root node of every scene
// turned into an entity carrying a glTF render component with the root's node tree, meshes and
// materials. The tinygltf model is dropped when the conversion ends: the world keeps only what the
// components copied out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/utils/file_utils.h"

namespace tinygltf {
class Model;
}

namespace ae {

class Entity;
class GltfRenderComponent;
class NyxaMaterial;
class NodeInitialData;

// The new, unattached model entity, named <node name>_<file base name> (never null): one child per
// converted root node; bare when the file is a ".glb", cannot be read, or leaves the case folder.
// `path` is relative to the case folder.
Entity* load_gltf_model(const std::string& path, NodeInitialData& description);
// One child entity of `model_entity` per root node of every scene, in file order.
void convert_gltf_scenes(const tinygltf::Model& model, Entity& model_entity, const ParsedFilePath& parts,
                         NodeInitialData& description);
// The node `root` and its subtree, in depth-first pre-order, appended to the component's nodes
// with their meshes. False, with a log line and nothing added, when a "children" index leaves the
// node list, the children form a cycle or the subtree has more nodes than a component addresses.
bool add_gltf_node(GltfRenderComponent& component, const tinygltf::Model& model, int root, const ParsedFilePath& parts,
                   const NyxaMaterial& templ, const NodeInitialData& description);
// The first child of a node named "warpingDefinition" shows the live camera picture.
void apply_warping_definition(GltfRenderComponent& component);

}  // namespace ae

// One glTF node's mesh as a mesh record of the glTF render component: a renderer mesh per
// primitive with its streams, indices, material and morph targets, and the bounds (and skin) model.
#pragma once

#include <cstdint>

#include "engine/base/utils/file_utils.h"

namespace tinygltf {
class Model;
class Node;
}  // namespace tinygltf

namespace ae {

class GltfRenderComponent;
class NyxaMaterial;
class NodeInitialData;

// Morph targets up to this many are blended in the vertex shader; more by transform feedback in
// batches of k_morph_batch_targets.
constexpr size_t k_shader_morph_targets = 9;
constexpr size_t k_morph_batch_targets = 15;

// Appends the record of `node`'s mesh (the caller checked its index); primitives that cannot be
// drawn are left out with a log line.
void add_gltf_mesh(GltfRenderComponent& component, const tinygltf::Model& model, uint16_t node_index,
                   const tinygltf::Node& node, const ParsedFilePath& parts, const NyxaMaterial& templ,
                   const NodeInitialData& description);

}  // namespace ae

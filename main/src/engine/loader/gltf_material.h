// The renderer material of each glTF primitive: a copy of the node's template material (the scene
// author's program, effects and settings) to which the glTF material adds its factors and textures
// and chooses the shader variant and shading model; some choices are keyed on the material's name.
#pragma once

#include <memory>

#include "engine/base/utils/file_utils.h"
#include "engine/rendering/resource-manager/gpu_texture.h"

namespace tinygltf {
class Model;
struct Material;
struct Parameter;
class Value;
}  // namespace tinygltf

namespace ae {

class NyxaMaterial;

// The texture a reference ({"index": n}) names, loaded from the model's folder and shared by its
// resolved path; null (with a log line for a bad index or a path out of the case) when it names
// none or does not load.
GpuTextureRef load_gltf_texture(const tinygltf::Model& model, const tinygltf::Parameter& reference,
                                const ParsedFilePath& parts);
// `material` null (a primitive that names none) gives the template's copy with the glTF defines.
std::shared_ptr<NyxaMaterial> create_gltf_material(const tinygltf::Model& model, const NyxaMaterial& templ,
                                                   const tinygltf::Material* material, const ParsedFilePath& parts,
                                                   int skin);
// An extension's "colorIntensityTexture" bound to `sampler` and its "colorFactor" (3 numbers) into
// `color`.
void read_gltf_extension_params(const tinygltf::Value& entries, float color[3], const char* sampler,
                                NyxaMaterial& target, const tinygltf::Model& model, const ParsedFilePath& parts);

}  // namespace ae

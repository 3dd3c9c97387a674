// glTF text files read through tinygltf with the engine's own file access: every file it opens
// (the model and the buffers its "uri"s name) must lie inside the case folder, and images are not
// decoded (the engine loads textures itself, from the resolved paths). A failed read leaves one
// log line.
#pragma once

#include <string>

namespace tinygltf {
class Model;
}

namespace ae {

// Files larger than this are not read.
constexpr size_t k_max_gltf_file_bytes = size_t(256) << 20;

// `path` is the full path of the file; `folder` the case folder every file must lie in.
bool read_gltf_file(const std::string& path, const std::string& folder, tinygltf::Model& model);
// The same for a file's text already in memory, whose "uri"s resolve against `base_dir`.
bool read_gltf_text(const std::string& text, const std::string& base_dir, const std::string& folder,
                    tinygltf::Model& model);

}  // namespace ae

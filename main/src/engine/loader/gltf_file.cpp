/*
 * Loads glTF text through tinygltf with file callbacks that keep every opened file inside the case
 * folder, cap its size, refuse all writes and leave images undecoded. load builds the loader with
 * a CaseFolder, which the callbacks receive through their user pointer, and then runs the caller's
 * load call. On failure it logs the first line of tinygltf's error text; warnings are not
 * reported.
 */
#include "engine/loader/gltf_file.h"

#include <functional>

#include <tiny_gltf.h>

#include "engine/base/utils/file_utils.h"
#include "engine/loader/case_paths.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// The sections a model cannot do without; the version of the "asset" entry is not required.
constexpr unsigned k_required_sections = tinygltf::REQUIRE_SCENE | tinygltf::REQUIRE_SCENES |
                                         tinygltf::REQUIRE_NODES | tinygltf::REQUIRE_ACCESSORS |
                                         tinygltf::REQUIRE_BUFFERS | tinygltf::REQUIRE_BUFFER_VIEWS;

// Shared with every callback through the FsCallbacks user pointer; it lives on load's stack for
// the whole run.
struct CaseFolder {
    std::string root;  // with its trailing "/"
};

// The path relative to the case folder, or false when it leaves it. Quiet: tinygltf reports the
// file as missing, and the load's one log line says which.
bool inside(const std::string& path, const CaseFolder& folder, std::string& relative) {
    // A path must start with the root, and its remainder must pass case_path_is_inside. An empty
    // root refuses every path.
    if (folder.root.empty() || path.compare(0, folder.root.size(), folder.root) != 0) return false;
    relative = path.substr(folder.root.size());
    return case_path_is_inside(relative);
}

bool exists(const std::string& path, void* user) {
    std::string relative;
    return inside(path, *static_cast<const CaseFolder*>(user), relative) && file_exists(path);
}

// tinygltf's own expansion runs the shell's word expansion over the path: names are taken as given.
std::string expand(const std::string& path, void*) { return path; }

// An empty file counts as a failure, as does one over k_max_gltf_file_bytes.
bool read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    std::string relative;
    std::string bytes;
    if (!inside(path, *static_cast<const CaseFolder*>(user), relative)) {
        if (err) *err += "file " + path + " is outside the case folder\n";
        return false;
    }
    if (!read_file_up_to(path.c_str(), k_max_gltf_file_bytes, bytes) || bytes.empty()) {
        if (err) *err += "file " + path + " cannot be read, is empty or too large\n";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are not written\n";
    return false;
}

// Returning true lets tinygltf treat each image as loaded while no pixels are decoded.
bool keep_image_undecoded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                          void*) {
    return true;
}

bool load(const std::string& source, const std::string& folder, const std::function<bool(tinygltf::TinyGLTF&,
                                                                                        std::string&, std::string&)>& run) {
    // The trailing slash keeps a sibling folder from matching by prefix: the root "/cases/a/"
    // refuses "/cases/ab/x.bin", which "/cases/a" would accept.
    CaseFolder confined{folder.empty() || folder.back() == '/' ? folder : folder + "/"};
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keep_image_undecoded, nullptr);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{exists, expand, read, refuse_write, &confined});
    std::string err;
    std::string warn;
    if (run(loader, err, warn)) return true;
    // With no newline, find gives npos and substr keeps the whole message.
    const std::string first_line = err.substr(0, err.find('\n'));
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF model %s not read: %s\n", source.c_str(), first_line.c_str());
    return false;
}

}  // namespace

bool read_gltf_file(const std::string& path, const std::string& folder, tinygltf::Model& model) {
    return load(path, folder, [&](tinygltf::TinyGLTF& loader, std::string& err, std::string& warn) {
        return loader.LoadASCIIFromFile(&model, &err, &warn, path, k_required_sections);
    });
}

bool read_gltf_text(const std::string& text, const std::string& base_dir, const std::string& folder,
                    tinygltf::Model& model) {
    // Text in memory has no path, so the log names it "text".
    return load("text", folder, [&](tinygltf::TinyGLTF& loader, std::string& err, std::string& warn) {
        return loader.LoadASCIIFromString(&model, &err, &warn, text.data(), unsigned(text.size()), base_dir,
                                          k_required_sections);
    });
}

}  // namespace ae

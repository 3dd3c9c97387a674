// glTF text files for the loader's tests, written with their ".bin" into a case folder: buffer
// views and accessors from plain arrays (packed, or interleaved with a stride), and the other
// sections as JSON texts the test gives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ae::test {

inline std::string join(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
    return text;
}

class GltfWriter {
public:
    // A view of the bytes, 4-byte aligned in the buffer.
    int view(const void* data, size_t bytes, int stride = 0) {
        while (_bin.size() % 4) _bin.push_back(0);
        const size_t offset = _bin.size();
        _bin.insert(_bin.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        std::string text = "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                           ",\"byteLength\":" + std::to_string(bytes);
        if (stride) text += ",\"byteStride\":" + std::to_string(stride);
        views.push_back(text + "}");
        return int(views.size() - 1);
    }
    int accessor(int view_index, int component_type, size_t count, const char* type, const std::string& extra = "") {
        accessors.push_back("{\"bufferView\":" + std::to_string(view_index) +
                            ",\"componentType\":" + std::to_string(component_type) +
                            ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" +
                            (extra.empty() ? "" : "," + extra) + "}");
        return int(accessors.size() - 1);
    }
    // Floats `width` an element; POSITION-like VEC3 data gets its "min" and "max".
    int floats(const std::vector<float>& values, const char* type, int width, const std::string& extra = "") {
        std::string bounds = extra;
        if (width == 3 && bounds.empty()) bounds = min_max(values);
        return accessor(view(values.data(), values.size() * 4), 5126, values.size() / size_t(width), type, bounds);
    }
    // The same floats interleaved with `pad` zero floats after each element: a stride larger than
    // the element.
    int strided_floats(const std::vector<float>& values, const char* type, int width, int pad) {
        std::vector<float> spread;
        for (size_t i = 0; i < values.size(); i += size_t(width)) {
            spread.insert(spread.end(), values.begin() + long(i), values.begin() + long(i) + width);
            spread.insert(spread.end(), size_t(pad), 0.0f);
        }
        return accessor(view(spread.data(), spread.size() * 4, (width + pad) * 4), 5126, values.size() / size_t(width),
                        type, width == 3 ? min_max(values) : "");
    }
    int indices(const std::vector<uint32_t>& values, int component_type) {
        std::vector<uint8_t> bytes;
        const size_t size = component_type == 5125 ? 4 : component_type == 5123 ? 2 : 1;
        for (uint32_t v : values) {
            for (size_t b = 0; b < size; ++b) bytes.push_back(uint8_t(v >> (8 * b)));
        }
        return accessor(view(bytes.data(), bytes.size()), component_type, values.size(), "SCALAR");
    }
    int bytes(const std::vector<uint8_t>& values, int component_type, size_t count, const char* type) {
        return accessor(view(values.data(), values.size()), component_type, count, type);
    }

    std::string json(const std::string& bin_uri) const {
        std::string text = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0";
        text += ",\"scenes\":[" + (scenes.empty() ? std::string("{\"nodes\":[0]}") : join(scenes)) + "]";
        text += ",\"nodes\":[" + join(nodes) + "]";
        auto section = [&](const char* name, const std::vector<std::string>& items) {
            if (!items.empty()) text += std::string(",\"") + name + "\":[" + join(items) + "]";
        };
        section("meshes", meshes);
        section("materials", materials);
        section("skins", skins);
        section("textures", textures);
        section("images", images);
        section("samplers", samplers);
        section("accessors", accessors);
        section("bufferViews", views);
        text += ",\"buffers\":[{\"uri\":\"" + bin_uri + "\",\"byteLength\":" + std::to_string(_bin.size()) + "}]}";
        return text;
    }
    // Writes <name>.gltf and <name>.bin under `relative_folder` of the case folder; gives the
    // model's path relative to the case.
    std::string write(const TempDir& folder, const std::string& relative_folder, const std::string& name,
                      const std::string& bin_uri = "") {
        // The loader requires the accessor and buffer sections.
        if (accessors.empty()) floats({0, 0, 0}, "VEC3", 3);
        const std::string uri = bin_uri.empty() ? name + ".bin" : bin_uri;
        folder.write_file(relative_folder + name + ".bin", std::string(_bin.begin(), _bin.end()));
        folder.write_file(relative_folder + name + ".gltf", json(uri));
        return relative_folder + name + ".gltf";
    }

    std::vector<std::string> scenes, nodes, meshes, materials, skins, textures, images, samplers, accessors, views;

private:
    static std::string min_max(const std::vector<float>& values) {
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < values.size(); ++i) {
            low[i % 3] = std::min(low[i % 3], values[i]);
            high[i % 3] = std::max(high[i % 3], values[i]);
        }
        auto list = [](const float* v) {
            return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "]";
        };
        return "\"min\":" + list(low) + ",\"max\":" + list(high);
    }

    std::vector<uint8_t> _bin;
};

}  // namespace ae::test

// Builds model files byte by byte from the block layout: a header (identifier, length) before each
// block's content, an end marker (identifier | 0x80000000) after a block of sub-blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ae::test {

class PodBytes {
public:
    PodBytes& raw(const void* data, size_t size);
    PodBytes& header(uint32_t id, uint32_t length);
    PodBytes& block(uint32_t id, const std::vector<uint8_t>& content);
    PodBytes& word(uint32_t id, uint32_t value);
    PodBytes& words(uint32_t id, const std::vector<uint32_t>& values);
    PodBytes& floats(uint32_t id, const std::vector<float>& values);
    PodBytes& text(uint32_t id, const std::string& value);  // with its NUL
    PodBytes& open(uint32_t id) { return header(id, 0); }
    PodBytes& close(uint32_t id) { return header(id | 0x80000000u, 0); }
    PodBytes& version() { return text(1000, "AB.POD.2.0"); }

    const std::vector<uint8_t>& bytes() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// A vertex attribute block (6006 POSITION ...) of `type` and `components` with its own data.
PodBytes& pod_attribute(PodBytes& pod, uint32_t id, uint32_t type, uint32_t components, uint32_t stride,
                        const std::vector<uint8_t>& data);
// A face block of 16-bit (type 3) or 32-bit (type 17) indices.
PodBytes& pod_faces(PodBytes& pod, uint32_t type, const std::vector<uint32_t>& indices);
// A mesh of one triangle: three float positions, not interleaved, and one 16-bit face.
PodBytes& pod_triangle_mesh(PodBytes& pod);
// A node with its object, name, material and parent.
PodBytes& pod_node(PodBytes& pod, int32_t object, const std::string& name, int32_t parent = -1, int32_t material = -1);
// A material with its name, opacity, diffuse colour and diffuse texture (-1 none).
PodBytes& pod_material(PodBytes& pod, const std::string& name, float opacity, const std::vector<float>& diffuse,
                       int32_t diffuse_texture = -1);
PodBytes& pod_texture(PodBytes& pod, const std::string& file);
// The float bytes of `values`.
std::vector<uint8_t> pod_float_bytes(const std::vector<float>& values);

// A test name from a case's description: letters and digits kept, the rest '_'.
std::string pod_case_name(const char* description);

// The smallest whole file: the version block and a scene of one triangle mesh under one node.
std::vector<uint8_t> minimal_pod_file();
// A rigid mesh with node animation (four position keys) and a skinned bar of two bones in one
// batch, interleaved: positions, one bone index byte a vertex.
std::vector<uint8_t> animated_pod_file(uint32_t vertices = 4);

// Mesh nodes "a" (material "skin": opacity 0.5, diffuse texture "skin.png") and "b" (material
// "cloth", opaque) share one triangle under the plain node "group".
std::vector<uint8_t> grouped_pod_file();

}  // namespace ae::test

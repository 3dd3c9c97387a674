/*
 * Appends bytes to one growing vector to build model files for the reader's tests: raw copies
 * bytes as they lie in memory, header writes an identifier word and a length word, and every other
 * PodBytes member is built on those two and returns the builder so calls chain. The free helpers
 * wrap sub-blocks between open and close of the same identifier, and the whole-file makers start
 * with the version block and close block 1001 last. The bytes come out in exactly the order of the
 * calls.
 */
#include "pod_file_fixture.h"

#include <cctype>
#include <cstring>

namespace ae::test {

// Bytes are copied verbatim, so every number lands in the host's byte order; a size of 0 adds
// nothing.
PodBytes& PodBytes::raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    _bytes.insert(_bytes.end(), p, p + size);
    return *this;
}

// Eight bytes: the identifier word, then the length word; open and close pass a length of 0.
PodBytes& PodBytes::header(uint32_t id, uint32_t length) {
    raw(&id, 4);
    return raw(&length, 4);
}

PodBytes& PodBytes::block(uint32_t id, const std::vector<uint8_t>& content) {
    header(id, static_cast<uint32_t>(content.size()));
    return raw(content.data(), content.size());
}

PodBytes& PodBytes::word(uint32_t id, uint32_t value) { return words(id, {value}); }

// The length counts bytes, four per value: words(6015, {2, 3}) writes identifier 6015, length 8,
// then the two values.
PodBytes& PodBytes::words(uint32_t id, const std::vector<uint32_t>& values) {
    header(id, static_cast<uint32_t>(values.size() * 4));
    return raw(values.data(), values.size() * 4);
}

PodBytes& PodBytes::floats(uint32_t id, const std::vector<float>& values) { return block(id, pod_float_bytes(values)); }

// The length includes the terminating NUL, so "skin.png" gives length 9 followed by nine bytes.
PodBytes& PodBytes::text(uint32_t id, const std::string& value) {
    header(id, static_cast<uint32_t>(value.size() + 1));
    return raw(value.c_str(), value.size() + 1);
}

// The memcpy is skipped for an empty list because data() of an empty vector need not point to
// anything; the result is then an empty vector.
std::vector<uint8_t> pod_float_bytes(const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

PodBytes& pod_attribute(PodBytes& pod, uint32_t id, uint32_t type, uint32_t components, uint32_t stride,
                        const std::vector<uint8_t>& data) {
    // The data goes in as a sub-block after the type, component and stride words, and close(id)
    // ends that list.
    pod.open(id).word(9000, type).word(9001, components).word(9002, stride).block(9003, data);
    return pod.close(id);
}

// Each index keeps only its first bytes in memory order: four for type 17, two for any other type.
// On a little-endian host that is the low half, so an index above 0xffff loses its high bits under
// type 3. For example, {0, 1, 2} with type 3 gives six bytes.
PodBytes& pod_faces(PodBytes& pod, uint32_t type, const std::vector<uint32_t>& indices) {
    std::vector<uint8_t> data;
    for (uint32_t index : indices) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&index);
        data.insert(data.end(), p, p + (type == 17 ? 4 : 2));
    }
    return pod.open(6003).word(9000, type).block(9003, data).close(6003);
}

PodBytes& pod_triangle_mesh(PodBytes& pod) {
    pod.open(2012).word(6000, 3);
    pod_faces(pod, 3, {0, 1, 2});
    pod_attribute(pod, 6006, 1, 3, 12, pod_float_bytes({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    return pod.close(2012);
}

// Negative object, parent or material values are written as their 32-bit two's complement, so -1
// becomes 0xffffffff.
PodBytes& pod_node(PodBytes& pod, int32_t object, const std::string& name, int32_t parent, int32_t material) {
    pod.open(2013).word(5000, uint32_t(object)).text(5001, name).word(5002, uint32_t(material));
    return pod.word(5003, uint32_t(parent)).close(2013);
}

PodBytes& pod_material(PodBytes& pod, const std::string& name, float opacity, const std::vector<float>& diffuse,
                       int32_t diffuse_texture) {
    pod.open(2015).text(3000, name).word(3001, uint32_t(diffuse_texture)).floats(3002, {opacity});
    return pod.floats(3004, diffuse).close(2015);
}

PodBytes& pod_texture(PodBytes& pod, const std::string& file) { return pod.open(2014).text(4000, file).close(2014); }

std::string pod_case_name(const char* description) {
    std::string name;
    // Each byte that is not a letter or digit becomes '_', so "node its own parent" gives
    // "node_its_own_parent". The cast keeps bytes above 127 from reaching isalnum as negative
    // values.
    for (const char* p = description; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

std::vector<uint8_t> minimal_pod_file() {
    PodBytes pod;
    pod.version().open(1001).word(2004, 1).word(2005, 1).word(2006, 1).word(2007, 0).word(2008, 0);
    pod_triangle_mesh(pod);
    pod_node(pod, 0, "triangle");
    return pod.close(1001).bytes();
}

std::vector<uint8_t> animated_pod_file(uint32_t vertices) {
    PodBytes pod;
    pod.version().open(1001).word(2004, 2).word(2005, 4).word(2006, 2).word(2009, 4).word(2017, 2);
    pod_triangle_mesh(pod);
    // The bar: `vertices` vertices along x, the first half on bone 0 (node 2), the rest on bone 1
    // (node 3); each vertex is three floats and one bone byte, padded to 16 bytes.
    std::vector<uint8_t> interleaved;
    std::vector<uint32_t> faces;
    for (uint32_t v = 0; v < vertices; ++v) {
        // Spreads x evenly from 0 to 2: four vertices give 0, 2/3, 4/3 and 2. The divisor stays 1
        // for zero or one vertex, so a lone vertex sits at 0 rather than at 0/0.
        const float x = float(v) / float(vertices > 1 ? vertices - 1 : 1) * 2.0f;
        const std::vector<uint8_t> position = pod_float_bytes({x, 0.0f, 0.0f});
        interleaved.insert(interleaved.end(), position.begin(), position.end());
        // Uses integer halving: with 4 vertices, 0 and 1 go on bone 0 and 2 and 3 on bone 1; with
        // 5 vertices, only 0 and 1 go on bone 0.
        const uint8_t bone[4] = {uint8_t(v < vertices / 2 ? 0 : 1), 0, 0, 0};
        interleaved.insert(interleaved.end(), bone, bone + 4);
    }
    // Each run of three consecutive vertices forms a face: 4 vertices give {0,1,2, 1,2,3}. Writing
    // v + 2 < vertices rather than v < vertices - 2 avoids unsigned wrap-around, so fewer than 3
    // vertices give no faces.
    for (uint32_t v = 0; v + 2 < vertices; ++v) faces.insert(faces.end(), {v, v + 1, v + 2});
    pod.open(2012).word(6000, vertices).block(6014, interleaved);
    // Indices switch to 32-bit type 17 once the count exceeds 0xffff, because pod_faces keeps only
    // two bytes per index for type 3.
    pod_faces(pod, vertices > 0xffff ? 17 : 3, faces);
    // These attribute blocks carry no data of their own; their last word is the offset into the
    // interleaved 16-byte vertex: 0 for the position, 12 for the bone byte.
    pod.open(6006).word(9000, 1).word(9001, 3).word(9002, 16).word(9003, 0).close(6006);
    pod.open(6012).word(9000, 10).word(9001, 1).word(9002, 16).word(9003, 12).close(6012);
    // One batch: bone list {2, 3} (the two bone nodes), a bone count of 2, and faces starting at
    // 0.
    pod.words(6015, {2, 3}).words(6016, {2}).words(6017, {0}).word(6018, 2);
    pod.close(2012);
    // Node 0: the rigid mesh, moved along x by four keys. Node 1: the bar. Nodes 2 and 3: its bones,
    // bone 1 a child of bone 0 at x = 1, turned a quarter about z from frame 2 on.
    pod.open(2013).word(5000, 0).text(5001, "rigid").word(5003, uint32_t(-1));
    pod.floats(5007, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}).word(5012, 1).close(2013);
    pod_node(pod, 1, "bar");
    pod_node(pod, -1, "bone0");
    // s is √½, so (0, 0, s, s) is the quaternion of a quarter turn about z.
    const float s = 0.70710678f;
    pod.open(2013).word(5000, uint32_t(-1)).text(5001, "bone1").word(5003, 2);
    // Keys only: a static transform block would add a matrix key, which outranks partial animation.
    pod.floats(5007, {1, 0, 0}).floats(5008, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, s, s, 0, 0, s, s}).word(5012, 2);
    pod.close(2013);
    return pod.close(1001).bytes();
}

std::vector<uint8_t> grouped_pod_file() {
    PodBytes pod;
    pod.version().open(1001).word(2004, 1).word(2005, 3).word(2006, 2).word(2007, 1).word(2008, 2);
    pod_triangle_mesh(pod);
    pod_texture(pod, "skin.png");
    pod_material(pod, "skin", 0.5f, {1.0f, 0.5f, 0.25f}, 0);
    pod_material(pod, "cloth", 1.0f, {0.0f, 1.0f, 0.0f});
    pod_node(pod, 0, "a", 2, 0);
    pod_node(pod, 0, "b", 2, 1);
    pod_node(pod, -1, "group");
    return pod.close(1001).bytes();
}

}  // namespace ae::test

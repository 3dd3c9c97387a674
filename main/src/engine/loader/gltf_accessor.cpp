/*
 * Reads glTF accessors into bounds-checked views and turns them into the device's vertex and index
 * buffers. gltf_accessor_view checks every offset, stride and count against the buffer view and
 * the buffer before it sets data, so each later read stays inside the buffer. A refused view keeps
 * null data and tests false, and the functions here stop there. Vertex streams map a glTF
 * attribute name to a device slot. Float, unsigned byte and short streams keep their bytes, while
 * other component types become floats. Indices are checked against the vertex count and stored as
 * 16 or 32 bits.
 */
#include "engine/loader/gltf_accessor.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "engine/log/log.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_mesh.h"

namespace ae {

namespace {

struct SlotName {
    const char* name;
    int slot;
};

// gltf_attribute_slot matches these names exactly, case included, before it tries the morph-target
// names.
constexpr SlotName k_slots[] = {
    {"POSITION", gfx::Attrib::Position}, {"NORMAL", gfx::Attrib::Normal},       {"TANGENT", gfx::Attrib::Tangent},
    {"COLOR_0", gfx::Attrib::Color0},    {"JOINTS_0", gfx::Attrib::Indices},    {"WEIGHTS_0", gfx::Attrib::Weight},
    {"TEXCOORD_0", gfx::Attrib::TexCoord0}, {"TEXCOORD_1", gfx::Attrib::TexCoord1},
};
constexpr const char* k_morph_prefix = "morphTarget";
// Morph targets 0 to 15 take consecutive slots starting at MorphTarget0.
constexpr int k_morph_slots = 16;

// Logs the reason and returns false. The callers then return the view before its data is set.
bool refuse(const std::string& name, int accessor, const char* why) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF accessor %d (%s): %s; the stream is skipped\n", accessor, name.c_str(),
           why);
    return false;
}

// The device's own form of a stream: bytes as they are for types it reads, floats otherwise.
struct DeviceStream {
    gfx::AttribType::Enum type = gfx::AttribType::Float;
    bool normalized = false;
    std::vector<uint8_t> bytes;
};

DeviceStream device_stream(const GltfAccessorView& view) {
    DeviceStream stream;
    // Float, unsigned byte and short streams are copied element by element, which drops any
    // padding between strided elements. Every other component type is converted to floats.
    const bool keeps = view.component_type == GLTF_FLOAT || view.component_type == GLTF_UNSIGNED_BYTE ||
                       view.component_type == GLTF_SHORT;
    if (keeps) {
        stream.type = view.component_type == GLTF_FLOAT           ? gfx::AttribType::Float
                      : view.component_type == GLTF_UNSIGNED_BYTE ? gfx::AttribType::Uint8
                                                                  : gfx::AttribType::Int16;
        // Normalization only applies to integer data, so for a float stream the flag is dropped.
        stream.normalized = view.normalized && view.component_type != GLTF_FLOAT;
        const uint32_t size = view.element_size();
        stream.bytes.resize(size_t(view.count) * size);
        for (uint32_t i = 0; i < view.count; ++i) {
            std::memcpy(stream.bytes.data() + size_t(i) * size, view.data + size_t(i) * view.byte_stride, size);
        }
        return stream;
    }
    // Converted data is read through read_float, which already applies normalization, so
    // normalized stays false. An unsigned short of 65535 with normalized set becomes 1.0f.
    stream.bytes.resize(size_t(view.count) * view.component_count * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream.bytes.data());
    for (uint32_t i = 0; i < view.count; ++i) {
        for (uint32_t c = 0; c < view.component_count; ++c) *out++ = view.read_float(i, c);
    }
    return stream;
}

// The layout and memory of a stream; false, with a log line, when it cannot be one.
bool prepare_stream(const GltfAccessorView& view, gfx::VertexLayout& layout, const gfx::Memory*& memory,
                    uint32_t& bytes) {
    const int slot = gltf_attribute_slot(view.name);
    // Names with no slot are turned away without a log line.
    if (slot == k_gltf_no_slot) return false;
    // More than four components cannot fit one vertex attribute, and a refused or empty view has
    // nothing to upload.
    if (!view || view.component_count > 4 || view.count == 0) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF stream %s has no vertex data a shader can read; skipped\n",
               view.name.c_str());
        return false;
    }
    DeviceStream stream = device_stream(view);
    // A layout with this single attribute: each stream becomes a vertex buffer of its own.
    layout.begin().add(gfx::Attrib::Enum(slot), uint8_t(view.component_count), stream.type, stream.normalized).end();
    bytes = uint32_t(stream.bytes.size());
    memory = gfx::copy(stream.bytes.data(), bytes);
    return true;
}

}  // namespace

// Bytes per component. 0 marks a component type this code does not read, and gltf_accessor_view
// refuses it.
uint32_t GltfAccessorView::component_size() const {
    switch (component_type) {
        case GLTF_BYTE:
        case GLTF_UNSIGNED_BYTE: return 1;
        case GLTF_SHORT:
        case GLTF_UNSIGNED_SHORT: return 2;
        case GLTF_UNSIGNED_INT:
        case GLTF_FLOAT: return 4;
        default: return 0;
    }
}

float GltfAccessorView::read_float(uint32_t i, uint32_t c) const {
    // The element starts i strides into the data, and component c lies c component sizes into the
    // element.
    const uint8_t* at = data + size_t(i) * byte_stride + size_t(c) * component_size();
    switch (component_type) {
        case GLTF_BYTE: {
            const float v = float(int8_t(*at));
            // Signed normalized values are divided by 127 and clamped at -1: -128 gives about
            // -1.0079 before the clamp and -1 after it.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case GLTF_UNSIGNED_BYTE: return normalized ? float(*at) / 255.0f : float(*at);
        case GLTF_SHORT: {
            int16_t v;
            std::memcpy(&v, at, 2);
            return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
        }
        case GLTF_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return normalized ? float(v) / 65535.0f : float(v);
        }
        case GLTF_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, at, 4);
            // Unsigned ints are never normalized here; large values lose precision as floats.
            return float(v);
        }
        default: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
    }
}

uint32_t GltfAccessorView::read_uint(uint32_t i, uint32_t c) const {
    const uint8_t* at = data + size_t(i) * byte_stride + size_t(c) * component_size();
    // Integer types are read at their own width and widened. Float components share width 4 and go
    // through read_float.
    switch (component_size()) {
        case 1: return *at;
        case 2: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        default: {
            if (component_type == GLTF_FLOAT) {
                const float f = read_float(i, c);
                // Only values strictly between 0 and the largest float below 2^32 are cast, so the
                // conversion stays in range. Negatives, NaN and larger values give 0, and
                // fractions are truncated.
                return f > 0.0f && f < 4294967040.0f ? uint32_t(f) : 0u;
            }
            uint32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
    }
}

GltfAccessorView gltf_accessor_view(const tinygltf::Model& model, const std::string& name, int accessor) {
    GltfAccessorView view;
    view.name = name;
    if (accessor < 0 || size_t(accessor) >= model.accessors.size()) {
        refuse(name, accessor, "no such accessor");
        return view;
    }
    const tinygltf::Accessor& source = model.accessors[size_t(accessor)];
    // An unknown type or component type gives 0, which is refused below before any offset is
    // trusted.
    const int components = tinygltf::GetNumComponentsInType(uint32_t(source.type));
    view.component_type = source.componentType;
    view.normalized = source.normalized;
    if (components <= 0 || view.component_size() == 0) {
        refuse(name, accessor, "unknown type or component type");
        return view;
    }
    view.component_count = uint32_t(components);
    if (source.sparse.isSparse) {
        refuse(name, accessor, "sparse accessors are not read");
        return view;
    }
    if (source.bufferView < 0 || size_t(source.bufferView) >= model.bufferViews.size()) {
        refuse(name, accessor, "no such buffer view");
        return view;
    }
    const tinygltf::BufferView& buffer_view = model.bufferViews[size_t(source.bufferView)];
    if (buffer_view.buffer < 0 || size_t(buffer_view.buffer) >= model.buffers.size()) {
        refuse(name, accessor, "no such buffer");
        return view;
    }
    const std::vector<unsigned char>& bytes = model.buffers[size_t(buffer_view.buffer)].data;
    const uint64_t element = view.element_size();
    // A byte stride of 0 means tightly packed elements, so the element size serves as the stride.
    const uint64_t stride = buffer_view.byteStride != 0 ? uint64_t(buffer_view.byteStride) : element;
    // Each term is bounded before it is added, so the sums below cannot wrap in 64 bits.
    constexpr uint64_t k_limit = uint64_t(1) << 40;
    // Offsets and lengths of at most 2^40, a stride of at most 65535 and a count below 2^31 keep
    // stride times count under 2^47. A stride smaller than the element would make elements
    // overlap.
    if (buffer_view.byteOffset > k_limit || buffer_view.byteLength > k_limit || source.byteOffset > k_limit ||
        source.count > std::numeric_limits<int32_t>::max() || stride > 0xFFFF || stride < element) {
        refuse(name, accessor, "offset, length, stride or count out of range");
        return view;
    }
    if (buffer_view.byteOffset + buffer_view.byteLength > bytes.size()) {
        refuse(name, accessor, "its buffer view reaches past its buffer");
        return view;
    }
    // The last element ends at byteOffset + stride*(count-1) + element. With count 3, stride 16
    // and element 12 that is offset + 44, which must fit in the view's length. Count 0 is tested
    // first, so count - 1 never wraps.
    if (source.count == 0 || source.byteOffset + stride * (source.count - 1) + element > buffer_view.byteLength) {
        refuse(name, accessor, "its elements reach past their buffer view");
        return view;
    }
    view.count = uint32_t(source.count);
    view.byte_stride = uint32_t(stride);
    // Data becomes non-null only here, after every check has passed.
    view.data = bytes.data() + buffer_view.byteOffset + source.byteOffset;
    return view;
}

GltfAccessorView gltf_float_view(const tinygltf::Model& model, const std::string& name, int accessor,
                                 uint32_t components) {
    GltfAccessorView view = gltf_accessor_view(model, name, accessor);
    // A refused view is returned as it is. A valid view with the wrong type or width is emptied by
    // nulling its data, so it then tests false.
    if (view && (!view.is_float() || view.component_count != components)) {
        refuse(name, accessor, "floats expected");
        view.data = nullptr;
    }
    return view;
}

int gltf_attribute_slot(const std::string& name) {
    for (const SlotName& entry : k_slots) {
        if (name == entry.name) return entry.slot;
    }
    const size_t prefix = std::strlen(k_morph_prefix);
    // Only morphTarget followed by one or two characters is tried, and each must be a digit.
    if (name.compare(0, prefix, k_morph_prefix) == 0 && name.size() > prefix && name.size() <= prefix + 2) {
        int k = 0;
        for (size_t i = prefix; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return k_gltf_no_slot;
            k = k * 10 + (name[i] - '0');
        }
        // The round trip through to_string rejects leading zeros. morphTarget05 gets no slot,
        // while morphTarget5 and morphTarget12 get MorphTarget0 plus 5 and plus 12. morphTarget16
        // fails the bound.
        if (k < k_morph_slots && std::to_string(k) == name.substr(prefix)) return gfx::Attrib::MorphTarget0 + k;
    }
    return k_gltf_no_slot;
}

bool add_accessor_stream(const GltfAccessorView& view, NyxaMesh& mesh, bool dynamic) {
    gfx::VertexLayout layout;
    const gfx::Memory* memory = nullptr;
    uint32_t bytes = 0;
    if (!prepare_stream(view, layout, memory, bytes)) return false;
    mesh.add_vertex_buffer(memory, layout, dynamic, view.count, bytes);
    // The slot is looked up again from the name; prepare_stream succeeded, so it is a real slot.
    mesh.vertex_buffers.back()->slot = gltf_attribute_slot(view.name);
    return true;
}

std::shared_ptr<VertexBuffer> make_accessor_vertex_buffer(const GltfAccessorView& view) {
    gfx::VertexLayout layout;
    const gfx::Memory* memory = nullptr;
    uint32_t bytes = 0;
    if (!prepare_stream(view, layout, memory, bytes)) return nullptr;
    // Unlike add_accessor_stream, this makes only a static handle and no mesh entry. The caller
    // gets the buffer with its count and slot set.
    auto handles = std::make_shared<VBHandle>();
    handles->static_handle = gfx::create_vertex_buffer(memory, layout);
    auto buffer = std::make_shared<VertexBuffer>();
    buffer->handles = std::move(handles);
    buffer->count = view.count;
    buffer->slot = gltf_attribute_slot(view.name);
    return buffer;
}

std::vector<uint32_t> read_accessor_indices(const GltfAccessorView& view) {
    std::vector<uint32_t> indices;
    if (!view) return indices;
    indices.resize(view.count);
    // Each index goes through read_uint for the view's component type, so float data passes its
    // range check.
    for (uint32_t i = 0; i < view.count; ++i) indices[i] = view.read_uint(i, 0);
    return indices;
}

bool set_accessor_indices(const GltfAccessorView& view, NyxaMesh& mesh, uint32_t vertex_count) {
    if (!view) return false;
    const int type = view.component_type;
    // Indices must be single unsigned components; signed and float index data is refused.
    if (view.component_count != 1 ||
        (type != GLTF_UNSIGNED_INT && type != GLTF_UNSIGNED_SHORT && type != GLTF_UNSIGNED_BYTE)) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF indices must be unsigned scalars; the primitive is skipped\n");
        return false;
    }
    const std::vector<uint32_t> indices = read_accessor_indices(view);
    // One index at or past vertex_count refuses the whole primitive: with 4 vertices, index 4
    // already fails.
    if (std::any_of(indices.begin(), indices.end(), [&](uint32_t index) { return index >= vertex_count; })) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF index past the primitive's %u vertices; the primitive is skipped\n",
               vertex_count);
        return false;
    }
    // 32-bit indices stay 32-bit. Unsigned bytes and shorts are both written as uint16_t, which
    // holds every value either can have.
    const bool wide = type == GLTF_UNSIGNED_INT;
    const gfx::Memory* memory = nullptr;
    if (wide) {
        memory = gfx::copy(indices.data(), uint32_t(indices.size() * 4));
    } else {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        memory = gfx::copy(narrow.data(), uint32_t(narrow.size() * 2));
    }
    auto handles = std::make_shared<IBHandle>();
    handles->static_handle = gfx::create_index_buffer(memory, wide ? gfx::BUFFER_INDEX32 : gfx::BUFFER_NONE);
    mesh.index_buffer = std::make_unique<IndexBuffer>();
    mesh.index_buffer->handles = std::move(handles);
    // The count is the number of indices, not of bytes.
    mesh.index_buffer->count = view.count;
    mesh.index_buffer->wide = wide;
    return true;
}

}  // namespace ae

/*
 * Checks a float accessor one step at a time: index, element type, sparseness, count, buffer view,
 * buffer, stride and bounds. It writes the first fault into `why` and returns with _data still
 * null. Only after every check passes does it record element 0's address, the stride and the count
 * that at() reads with.
 */
#include "engine/loader/gltf_float_accessor.h"

#include <tiny_gltf.h>

namespace ae {

namespace {

int type_for(int components) {
    switch (components) {
    case 1: return TINYGLTF_TYPE_SCALAR;
    case 3: return TINYGLTF_TYPE_VEC3;
    // Any count besides 1 and 3 asks for a VEC4 accessor.
    default: return TINYGLTF_TYPE_VEC4;
    }
}

}  // namespace

GltfFloatAccessor::GltfFloatAccessor(const tinygltf::Model& model, int index, int components, std::string& why) {
    if (index < 0 || size_t(index) >= model.accessors.size()) {
        why = "no accessor " + std::to_string(index);
        return;
    }
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.type != type_for(components)) {
        why = "accessor " + std::to_string(index) + " is not " + std::to_string(components) + " float(s) per element";
        return;
    }
    if (accessor.sparse.isSparse) {
        why = "accessor " + std::to_string(index) + " is sparse";
        return;
    }
    if (accessor.count == 0) {
        why = "accessor " + std::to_string(index) + " is empty";
        return;
    }
    if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= model.bufferViews.size()) {
        why = "accessor " + std::to_string(index) + " has no buffer view";
        return;
    }
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) {
        why = "buffer view " + std::to_string(accessor.bufferView) + " has no buffer";
        return;
    }
    const size_t buffer_size = model.buffers[size_t(view.buffer)].data.size();
    const size_t element = size_t(components) * sizeof(float);
    // A byteStride of 0 means tightly packed elements.
    const size_t stride = view.byteStride == 0 ? element : view.byteStride;
    // The stride must hold one whole element and stay a multiple of four bytes.
    if (stride < element || stride % sizeof(float) != 0) {
        why = "buffer view " + std::to_string(accessor.bufferView) + " has stride " + std::to_string(stride);
        return;
    }
    // Each comparison keeps the next subtraction from wrapping.
    const bool view_inside = view.byteOffset <= buffer_size && view.byteLength <= buffer_size - view.byteOffset;
    const bool first_inside = view_inside && accessor.byteOffset <= view.byteLength &&
                              element <= view.byteLength - accessor.byteOffset;
    // The last element starts (count - 1) * stride bytes in and must end inside the view. With
    // byteLength 100, byteOffset 4, element 12 and stride 16, (100 - 4 - 12) / 16 = 5 allows up to
    // 6 elements. Here count is at least 1, so count - 1 cannot wrap.
    const bool all_inside =
        first_inside && (accessor.count - 1) <= (view.byteLength - accessor.byteOffset - element) / stride;
    if (!all_inside) {
        why = "accessor " + std::to_string(index) + " reaches past its buffer";
        return;
    }
    _data = model.buffers[size_t(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset;
    _stride = stride;
    _count = accessor.count;
}

}  // namespace ae

// Reading a glTF accessor of 32-bit floats: the accessor, its buffer view and buffer are checked
// whole (indices, float components, element type, stride, every element inside the view and the
// view inside its buffer) before anything is read, so a file's numbers never steer a read out of
// bounds.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace tinygltf {
class Model;
}

namespace ae {

class GltfFloatAccessor {
public:
    // Empty (valid() false) with `why` saying what is wrong when the accessor `index` of `model`
    // is not `components` floats per element (1 scalar, 3 a vector, 4 a quaternion) readable
    // within its buffer.
    GltfFloatAccessor(const tinygltf::Model& model, int index, int components, std::string& why);

    bool valid() const { return _data != nullptr; }
    size_t count() const { return _count; }
    // Element `element` < count(), component `component` < the components asked for.
    float at(size_t element, int component) const {
        float value;
        std::memcpy(&value, _data + element * _stride + size_t(component) * sizeof(float), sizeof(float));
        return value;
    }

private:
    const unsigned char* _data = nullptr;
    size_t _stride = 0;
    size_t _count = 0;
};

}  // namespace ae

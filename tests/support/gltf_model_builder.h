// glTF models made in memory for the loader's tests: buffers of floats or raw bytes, views and
// accessors over them, and animations whose channels name samplers by accessor.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace ae::test {

class GltfModelBuilder {
public:
    // A buffer holding `bytes` and one view over all of it; returns the view.
    int view(const std::vector<unsigned char>& bytes, size_t stride = 0) {
        tinygltf::Buffer buffer;
        buffer.data = bytes;
        model.buffers.push_back(buffer);
        tinygltf::BufferView view;
        view.buffer = int(model.buffers.size()) - 1;
        view.byteLength = bytes.size();
        view.byteStride = stride;
        model.bufferViews.push_back(view);
        return int(model.bufferViews.size()) - 1;
    }
    static std::vector<unsigned char> bytes_of(const std::vector<float>& values) {
        std::vector<unsigned char> bytes(values.size() * sizeof(float));
        if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }
    int accessor(int view, size_t offset, int component_type, int type, size_t count) {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.byteOffset = offset;
        accessor.componentType = component_type;
        accessor.type = type;
        accessor.count = count;
        model.accessors.push_back(accessor);
        return int(model.accessors.size()) - 1;
    }
    // Tightly packed floats, `type` per element.
    int floats(const std::vector<float>& values, int type) {
        const size_t per = type == TINYGLTF_TYPE_SCALAR ? 1 : type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
        return accessor(view(bytes_of(values)), 0, TINYGLTF_COMPONENT_TYPE_FLOAT, type, values.size() / per);
    }

    struct Channel {
        int node;
        const char* path;
        int input;
        int output;
    };
    // One sampler per channel.
    void animation(const std::string& name, const std::vector<Channel>& channels) {
        tinygltf::Animation animation;
        animation.name = name;
        for (const Channel& c : channels) {
            tinygltf::AnimationSampler sampler;
            sampler.input = c.input;
            sampler.output = c.output;
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = int(animation.samplers.size()) - 1;
            channel.target_node = c.node;
            channel.target_path = c.path;
            animation.channels.push_back(channel);
        }
        model.animations.push_back(animation);
    }

    tinygltf::Model model;
};

}  // namespace ae::test

// Algorithm records built by the tests, standing in for the algorithm library's, with the buffers
// they point to kept alive beside them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/data/algo_handle.h"

namespace ae::test {

struct BuiltHandle {
    AlgoHandle handle{};
    std::vector<uint8_t> image;
    std::vector<float> result;
    std::deque<std::vector<uint8_t>> pixels;
    std::deque<AlgoTexture> textures;
    std::deque<float> floats;
    std::deque<AlgoBuffer> buffers;

    BuiltHandle(const BuiltHandle&) = delete;
    BuiltHandle& operator=(const BuiltHandle&) = delete;

    // A record of `type` for a 4 by 2 frame: an RGBA image, three result floats, one texture and
    // one float buffer; every plain field set to a value of its own.
    BuiltHandle(int type, int64_t time_stamp) {
        handle.type = type;
        handle.time_stamp = time_stamp;
        handle.format = 1, handle.width = 4, handle.height = 2, handle.is_front = 1, handle.orientation = 90;
        handle.copied_36 = 36, handle.enable_sync = 1, handle.data_size = 32, handle.width_stride = 16;
        handle.flip = 1, handle.copied_56 = 56, handle.copied_96 = 96, handle.copied_100 = 100;
        handle.image_width = 4, handle.image_height = 2, handle.image_format = 2;
        for (int i = 0; i < 32; ++i) image.push_back(static_cast<uint8_t>(i));
        handle.image = image.data();
        result = {0.5f, 1.5f, 2.5f};
        handle.result = result.data();
        handle.result_length = 3;
        add_texture(2, 2, 0, 7);
        floats.push_back(9.0f);
        buffers.push_back({&floats.back(), 1});
        handle.float_handles.push_back(&buffers.back());
    }

    AlgoTexture* add_texture(int width, int height, int format, uint8_t fill) {
        std::vector<uint8_t>& bytes = pixels.emplace_back(width > 0 && height > 0 ? width * height * 4 : 0, fill);
        textures.push_back({bytes.empty() ? nullptr : bytes.data(), width, height, format});
        handle.textures.push_back(&textures.back());
        return &textures.back();
    }
};

}  // namespace ae::test

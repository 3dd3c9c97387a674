// The vision-algorithm library's result record, as the library lays it out in memory (64-bit,
// 200 bytes). Java hands these over by address; the engine reads them, and the algorithm-data
// cache keeps copies of its own (see copy_handle_data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/data/face_result.h"

namespace ae {

constexpr int kAlgoTypeFace = 10;

// An image of the library: pixel bytes and their size (see algo_image_size).
struct AlgoTexture {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t format;
};

// A buffer of the library: its first word points to the data; a float handle's buffer also
// gives the number of floats there.
struct AlgoBuffer {
    void* data;
    int32_t count;
};

struct AlgoHandle {
    int32_t type;  // kAlgoTypeFace for face tracking
    int32_t library_private_4;
    int64_t time_stamp;  // of the camera frame
    int32_t format;
    int32_t width;  // of the frame
    int32_t height;
    int32_t is_front;
    int32_t orientation;
    int32_t copied_36;
    int32_t enable_sync;
    int32_t data_size;
    int32_t width_stride;
    int32_t flip;
    int32_t copied_56;
    int32_t is_engine_copy;  // 1 in the copies the engine makes
    void* library_buffer;    // never copied; freed with a copy
    int32_t image_width;
    int32_t image_height;
    int32_t image_format;
    int32_t library_private_84;
    uint8_t* image;
    int32_t copied_96;
    int32_t copied_100;
    float* result;
    int32_t result_length;
    int32_t library_private_116;
    const FaceResult* face_result;  // type kAlgoTypeFace only
    std::vector<AlgoTexture*> textures;
    std::vector<AlgoBuffer*> float_handles;
    std::vector<AlgoBuffer*> extra_buffers;  // never copied; freed with a copy
};
static_assert(sizeof(AlgoHandle) == 200, "the library's record size");

}  // namespace ae

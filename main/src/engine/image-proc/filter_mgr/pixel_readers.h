// The read-back requests the platform makes: a copy stage turns and scales the frame to the
// requested size, a packing stage lays its bytes out in the requested format, and the read
// target hands the bytes over. One class per family of formats.
#pragma once

#include "engine/filter_framework/base_pixel_reader.h"

namespace ae {

// Formats 0 (RGBA) and 1 (BGRA).
class FourChannelPixelReader : public BasePixelReader {
public:
    FourChannelPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback);
};

// Formats 2 (BGR) and 8 (RGB).
class ThreeChannelPixelReader : public BasePixelReader {
public:
    ThreeChannelPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback);
};

// Formats 3 (NV12), 4 (NV21), 5 (I420) and 6 (YV12).
class YUVPixelReader : public BasePixelReader {
public:
    YUVPixelReader(PixelInfo* info, OnPixelReadFinishCallback* callback);
};

// The reader for the request's format, or null for a format no reader takes or a size whose
// packed texture would not fill the request's buffer exactly (logged). Render thread only.
BasePixelReader* make_pixel_reader(PixelInfo* info, OnPixelReadFinishCallback* callback);

}  // namespace ae

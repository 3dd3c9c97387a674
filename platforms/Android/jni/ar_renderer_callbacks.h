// The engine library's receivers of read-backs and snapshots for the Java renderer object, and
// the capture textures that go with read-backs.
#pragma once

#include <string>

#include "engine/filter_framework/pixel_read_target.h"
#include "engine/filter_framework/target_view.h"
#include "engine/gl_objects/pixel_info.h"

namespace ae {

// Hands each read-back to Java's pixelReadCallback without a copy: the direct buffer over the
// engine's pixels is valid only during the call. Render thread.
class PixelReadFinished : public OnPixelReadFinishCallback {
public:
    bool on_pixel_read_finished(PixelInfo* info) override;
};

// Copies a snapshot into the held Java bitmap and reports it with onSnapShotFinished; a bitmap of
// another size or layout is reported as null. Render thread.
class SnapShotFinished : public OnSnapShotFinishCallback {
public:
    void on_snap_shot_finished(unsigned char* pixels, int width, int height, long long pts) override;
};

// Most capture textures held at once; the list's owner returns them.
constexpr int kMaxCaptureTextures = 9;

// For read type 1 and a capture list below its limit: a pooled RGBA texture holding the pixels,
// listed, and its GL name; -1 otherwise. The name is not used. Render thread.
int cacheTexObj(int read_type, int width, int height, std::string name, unsigned char* pixels);

}  // namespace ae

extern "C" {
// Fills reader attributes as the reader keys are built: rotation and format as given, the texture
// type of the camera input for the id "" or "camera", else 2D. Null attributes do nothing.
void set_pixel_attribute(ae::PixelInfo::Attributes* attributes, int rotation, int pixel_format,
                         const std::string& pre_filter_id);
}

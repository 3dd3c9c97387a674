// Helpers of the filter tests, which draw for real on the render context (see gl_test_support.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/filter_framework/rotation_mode.h"
#include "engine/filter_framework/target.h"
#include "support/gl_test_support.h"

namespace ae {
class Filter;
class TextureObject;
}

namespace ae::test {

class ExternalImage;

// The render context of gl_test_support.h, with the GL driver kept loaded until exit. Mesa unloads
// its driver at the last display termination, before the leak check runs; the driver's own
// lifetime allocations would then show with unknown frames that no suppression can name.
class FilterGLTest : public RenderContextTest {
protected:
    void SetUp() override;
};

// An RGBA texture of the render pool holding `pixels` (row 0 first); render thread only.
TextureObject* make_texture(int width, int height, const std::vector<uint8_t>& pixels);
// The texture's RGBA pixels, row 0 first; render thread only.
std::vector<uint8_t> read_texture(TextureObject* texture);
// width x height pixels whose colour encodes their position: (x * 3, y * 5, 200, 255).
std::vector<uint8_t> position_image(int width, int height);

// One frame of `pixels` (width x height, row 0 first) arriving with `rotation` through `filter`;
// what comes out, row 0 first, or nothing when no frame came out. Render thread only.
std::vector<uint8_t> run_frame(Filter* filter, int width, int height, const std::vector<uint8_t>& pixels,
                               RotationMode rotation = ROTATION_NONE);

// Rows bottom-up, as an output texture or a window holds them, to compare with an image stored
// row 0 first.
std::vector<uint8_t> flipped(const std::vector<uint8_t>& rows, int width, int height);

// A camera-like frame: an external texture sharing the pixels of a 2D texture through an
// EGLImage, as the camera preview arrives. Made and destroyed on the render thread.
class ExternalTexture {
public:
    explicit ExternalTexture(TextureObject* source);
    ~ExternalTexture();
    ExternalTexture(const ExternalTexture&) = delete;
    ExternalTexture& operator=(const ExternalTexture&) = delete;
    // Null when the EGL image extensions are missing.
    TextureObject* texture() const { return _texture; }

private:
    std::unique_ptr<ExternalImage> _image;
    TextureObject* _texture = nullptr;
};

// A sink that keeps a copy of the pixels and the size of what it receives at input 0.
class CaptureTarget : public Target {
public:
    explicit CaptureTarget(bool read_pixels = true) : Target(1), _read_pixels(read_pixels) {}
    void update(long long pts) override;

    int updates = 0;
    int width = 0;
    int height = 0;
    long long pts = 0;
    TextureObject* texture = nullptr;  // not retained: only compared
    std::vector<uint8_t> pixels;

private:
    bool _read_pixels;
};

}  // namespace ae::test

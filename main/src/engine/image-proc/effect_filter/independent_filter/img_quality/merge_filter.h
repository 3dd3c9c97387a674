// The pass that puts the skin graph's results onto the full-size frame. The complex program
// (7 inputs) smooths with the blurred frame weighted by the local-contrast map and the face mask,
// sharpens on green and whitens; the simple program (3 inputs) rebuilds the guided-filter result
// a * colour + b and whitens. Whitening goes through the look-up textures once all of them hold
// data, through a logarithmic curve before that.
//
// Inputs, complex: 0 frame, 1 smoothed down-scaled frame, 2 look-up, 3 variance map, 4 face mask,
// 5 gray curve (256 x 1), 6 skin look-up (64 x 64). Simple: 0 frame, 1 guided coefficients,
// 2 look-up. The look-up, gray and skin textures are the pass's own, present from creation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/filter_framework/filter.h"

class MergeFilter : public ae::Filter {
public:
    static constexpr int kLutInput = 2;
    static constexpr int kGrayInput = 5;
    static constexpr int kSkinInput = 6;
    static constexpr int kGrayWidth = 256;
    static constexpr int kSkinSide = 64;

    // What the skin filter steers; read at every draw.
    struct Settings {
        float smooth = 0.7f;  // complex program only
        float whiten = 0.0f;  // 0.05 or less leaves colours as they are
        float sharpness = 0.55f;
        // The size the next byte upload is read as; the table drawn keeps its own until that upload.
        float lut_upload_width = 512.0f;
        float lut_upload_height = 512.0f;
        int lut_allowed = 0;      // whitening may use the look-up textures
        float default_smooth_mask_value = 0.5f;
        float default_whiten_mask_value = 0.5f;
        int use_face_mask_to_smooth = 1;
        int use_face_mask_to_whiten = 1;
        int disable_complex_whiten = 0;  // the look-up alone, without gray curve and skin look-up
    };

    // complex != 0 picks the complex program.
    static MergeFilter* create(int complex);
    bool init();

    // RGBA rows of the look-up texture, lut_upload_width x lut_upload_height (truncated), which
    // then become the drawn table's size. False with a log line, nothing changed, for null bytes, a
    // size below 1 or fewer than width x height x 4 bytes.
    bool set_lut_bytes(const uint8_t* bytes, size_t length);
    // RGBA bytes of the 256 x 1 gray curve and of the 64 x 64 skin look-up (complex program only),
    // refused the same way.
    bool set_gray_curve_bytes(const uint8_t* bytes, size_t length);
    bool set_skin_lut_bytes(const uint8_t* bytes, size_t length);
    // The same three textures decoded from image files (graded copies preferred); the look-up's
    // size and cube side follow the image. False with a log line, nothing changed and the texture
    // not counted as holding data, when the file does not decode.
    bool load_lut_path(const std::string& path);
    bool load_gray_curve_path(const std::string& path);
    bool load_skin_lut_path(const std::string& path);
    // 1 only when whitening through look-ups is allowed and all three textures hold data.
    int use_lut() const;
    // The look-up table drawn: its size and cube side, changed only by look-up loads.
    float get_lut_width() const { return _lut_width; }
    float get_lut_height() const { return _lut_height; }
    float get_lut_dimension() const { return _dimension; }

    void draw() override;

    Settings settings;

    explicit MergeFilter(int complex) : _complex(complex) {}
    ~MergeFilter() override;

private:
    // Fills one of the pass's own textures and makes it the input at `index`.
    bool _load_own(const char* what, ae::TextureObject*& slot, int index, const uint8_t* bytes, size_t length,
                   int width, int height, bool& ready);
    bool _load_own_path(const char* what, ae::TextureObject* slot, const std::string& path, bool& ready);
    void _set_lut_size(float width, float height);
    // A pooled texture of that size as the input at `index`, until data arrive.
    void _fetch_own(ae::TextureObject*& slot, int index, int width, int height);

    int _complex;
    bool _lut_ready = false;
    bool _gray_ready = false;
    bool _skin_ready = false;
    float _lut_width = 512.0f;
    float _lut_height = 512.0f;
    float _dimension = 64.0f;
    ae::TextureObject* _lut = nullptr;
    ae::TextureObject* _gray = nullptr;
    ae::TextureObject* _skin = nullptr;
};

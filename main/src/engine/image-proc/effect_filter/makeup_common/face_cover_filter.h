// Tones up the face: draws the first tracked face's face-cover mesh over a copy of the frame and,
// inside it, lifts each pixel towards a blurred frame, weighted by the red, green and blue regions
// of a mask image with their own intensities. The half of the face turned away from the camera
// (yaw beyond 28 degrees) is left alone, since the mesh squeezes there.
//
// Inputs: 0 the frame, 1 a copy of the frame that the pass draws into (its output), 2 the blurred
// frame, or guided-filter coefficients (b in rgb, a in alpha) with blur type 0. Without a face, a
// mask or input 1 nothing is drawn and the output is input 1 as it came.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"

class MakeUpDebugDrawer;

namespace ae {

class FaceCoverFilter : public Filter {
public:
    struct ToneUp {
        float value_1;
        float value_2;
        float max_clamp;
    };

    static FaceCoverFilter* create();
    FaceCoverFilter() = default;
    ~FaceCoverFilter() override;
    bool init();

    // Kept in 0..1; a NaN is refused with a log line and the value stays.
    void set_intensity_red(float value);
    void set_intensity_green(float value);
    void set_intensity_blue(float value);
    float get_intensity_red() const { return _intensity[0]; }
    float get_intensity_green() const { return _intensity[1]; }
    float get_intensity_blue() const { return _intensity[2]; }
    // Index 0 is the smoothing level, 1 the whitening level, kept in 0..1; other indices and NaN
    // are refused with a log line.
    void set_correction(int index, float value);
    void set_correction_enable(int value) { _correction_enabled = value != 0; }
    // 1: input 2 is a blurred frame; 0: it holds guided coefficients.
    void set_blur_type(int type);
    // False, the previous mask kept, when the image cannot be decoded.
    bool set_mask_texture_path(const std::string& path);
    // Above 0: the landmark meshes of these mode bits are drawn in green over the output, so a
    // developer sees where the face points lie; 0 stops that; a negative mode changes nothing.
    void set_debug_draw_mode(int mode);
    int get_debug_draw_mode() const;
    // The tone-up curve the corrections give.
    ToneUp tone_up() const;

    void prepare_framebuffer() override;
    void prepare_textures() override;
    void prepare_vertices() override;
    void draw() override;

private:
    void _set_intensity(const char* name, float& slot, float value);
    // The face-cover mesh's indices and texture coordinates, uploaded once.
    void _init_mesh();
    // Positions of the face's dense points; false when there are none yet, or too few for the mesh.
    bool _upload_positions();

    enum Buffer { kPositions = 0, kTexCoords = 1, kIndices = 2 };
    unsigned _buffers[3] = {0, 0, 0};
    TextureObject* _mask = nullptr;
    std::vector<float> _points;
    std::vector<float> _head_pose;
    int _index_count = 0;
    int _max_index = -1;
    int _face_index = 0;
    size_t _position_floats = 0;  // storage of the position buffer, 0 until first filled
    bool _ready = true;
    int _position_attribute = -1;
    int _tex_coord_attribute = -1;
    float _intensity[3] = {1.0f, 1.0f, 1.0f};
    float _correction[2] = {1.0f, 1.0f};
    bool _correction_enabled = true;
    int _blur_type = 1;
    std::unique_ptr<MakeUpDebugDrawer> _debug_drawer;
};

}  // namespace ae

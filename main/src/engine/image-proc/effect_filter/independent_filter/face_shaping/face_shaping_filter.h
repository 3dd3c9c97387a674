// Reshapes up to four faces (eyes, face outline, chin, jaw, eye distance and angle, brows, mouth,
// the vertical thirds, nose) by drawing the input through a 51 x 51 grid whose texture coordinates
// the vertex shader moves by the face points. Scripts drive it by named properties; the points
// arrive as "landmarks" (150 points of two floats per face, texture coordinates) with "faceCount".
// Which shader variant runs is chosen from the GPU's name when the filter initialises.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_shaders.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_tables.h"

namespace ae {

class FaceShapingFilter : public Filter {
public:
    static constexpr int kSliderCount = 16;
    static constexpr int kCustomCount = 18;
    static constexpr int kGridSide = 51;
    static constexpr int kIndexCount = 5100;
    // "intensities" uniform mode: one vec2 array, or the per-effect tables of the table variant.
    static constexpr int kIntensitiesMode = 2;
    static constexpr int kTableMode = 0;

    // Null when the program set-up fails.
    static FaceShapingFilter* create();
    FaceShapingFilter();
    ~FaceShapingFilter() override;

    bool init();
    void prepare_textures() override;
    void prepare_vertices() override;
    void draw() override;

    // type 0..2: the baby, web-celebrity and natural presets; 3..18: sliders 0..15. The value is
    // clamped to [0, 1]; every type brings shaping back from a clear.
    void set_shaping_value(int type, float value);
    void apply_baby_face(float value);
    void apply_cyberstar_face(float value);
    void apply_natural_face(float value);
    void reset_shaping_values();
    // 1 swaps in the face-thin set tuned for streaming; other types change nothing.
    void apply_stream_type(int type);
    void clear_eye_and_thin();
    void reset_detail_values();
    void set_shaping_suppressed(bool suppressed);
    void set_detail_suppressed(bool suppressed);
    // Clamped to 0..4: the shaders and the point buffer hold four faces.
    void set_face_count(int count);
    // `count` floats of 150 points per face; refused, logged, when short of the counted faces.
    // Null clears the face, so the shaping turns neutral.
    bool set_landmarks(const float* points, size_t count);
    // 11 floats naming the tracked point of each contour slot; an index outside 0..149 leaves its
    // slot on the default point.
    bool set_custom_landmark_index(const float* indices, size_t count);

    static float scale_around_half(float value, float k) { return (value - 0.5f) * k + 0.5f; }
    static float scale_linear(float value, float k) { return value * k; }

    float get_slider(int index) const { return _sliders[index]; }
    float get_custom_value(int index) const { return _custom[index]; }
    int get_face_count() const { return _face_count; }
    int get_uniform_mode() const { return _uniform_mode; }
    FaceShapingVariant get_variant() const { return _variant; }
    bool has_face() const { return _has_face; }
    int get_clear_mode() const { return _clear_mode; }
    int get_detail_flag() const { return _detail_flag; }

private:
    void _register_properties();
    void _look_up_uniforms();
    void _build_grid();
    void _set_slider(int index, float value, bool detail);
    void _upload_intensities(bool shaping, float width, float height);
    void _upload_tables(bool shaping, float width, float height);

    std::array<float, kSliderCount> _sliders;
    std::array<float, kCustomCount> _custom;
    bool _has_face = false;
    bool _has_custom_index = false;
    int _face_count = 0;
    int _detail_flag = 0;
    float _global_scale = 1.0f;
    int _clear_mode = 0;
    std::array<float, kFaceShapingMaxFaces * kFaceShapingSlots * 2> _locations{};
    std::array<float, kFaceShapingCustomSlots> _custom_index{};

    int _intensities_location = -1;
    int _locations_location = -1;
    int _face_count_location = -1;
    int _detail_location = -1;
    int _global_scale_location = -1;
    // The table variant's uniforms, in the order _upload_tables feeds them.
    std::array<int, 16> _table_locations;

    FaceShapingVariant _variant = FaceShapingVariant::DEFAULT;
    unsigned _array_buffer = 0;
    unsigned _element_buffer = 0;
    // The landmark intake and the upload of the points exclude each other, so a frame never
    // draws half of one intake.
    std::mutex _mutex;
    int _uniform_mode = kIntensitiesMode;
    bool _shaping_suppressed = false;
    bool _detail_suppressed = false;
    bool _mirrored = false;
};

}  // namespace ae

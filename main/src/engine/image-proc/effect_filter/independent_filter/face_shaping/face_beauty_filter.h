// Reshapes faces by redrawing the whole frame through each face's dense mesh: every vertex is drawn
// where the knead configuration moves its point while it samples the input where the point was, so
// the image stretches and squeezes with the points. The mesh's far ring lies outside the frame, so
// one face's mesh covers every pixel; faces are shaped one pass after another, each pass reading
// the last. Scripts set sixteen shape parameters and load the knead configuration as properties.
//
// Properties may be set from any thread while the render thread draws: the parameters and flags
// are atomics, and a knead load publishes a whole new configuration that the render thread picks
// up at the start of its next frame.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_pose_gate.h"
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/knead_config.h"
#include "engine/image-proc/mesh/mesh_drawing.h"

class MakeUpDebugDrawer;

namespace ae {

class FaceBeautyFilter : public Filter {
public:
    // One vertex buffer per shaped face; further faces in the frame are left as they are.
    static constexpr int kMaxShapedFaces = 4;

    // Null when the program cannot be set up.
    static FaceBeautyFilter* create();
    FaceBeautyFilter();
    ~FaceBeautyFilter() override;

    bool init();
    // Points the landmark reads of this frame at the slot of `pts`.
    void update(long long pts) override;
    void prepare_vertices() override;
    void draw() override;

    // Index 0..15 (the order of kShapeParamNames); other indices are ignored, or read as 0.
    void set_param(int index, float value);
    float get_param(int index) const;
    void reset_all_params();

    void set_debug_draw_mode(int mode) { _debug_draw_mode = mode; }
    void set_disable_basic_beauty(bool disable);
    void set_disable_advance_beauty(bool disable);
    void load_knead_config_string(const std::string& text) { _knead.load_string(text); }
    void load_knead_config_file(const std::string& path) { _knead.load_file(path); }

    // The faces the last complete preparation shaped.
    int get_face_count() const { return _face_count; }

private:
    void _register_properties();
    void _create_buffers();
    // Fills face i's buffer: the kneaded points to draw at, then the points to sample at.
    void _upload_face(int face);
    void _draw_face(int face);
    void _draw_passthrough();
    void _draw_debug_lines();
    bool _takes_warp_path() const;

    int _tex_coord_location = -1;
    int _has_face_location = -1;
    BackgroundQuad _quad;
    std::array<unsigned, kMaxShapedFaces> _face_vertex_buffers{};
    unsigned _mesh_index_buffer = 0;
    int _mesh_index_count = 0;

    std::array<std::atomic<float>, kShapeParamCount> _params;
    std::atomic<int> _clear_all_knead{0};
    std::atomic<bool> _disable_basic{false};
    std::atomic<bool> _disable_advance{false};
    std::atomic<int> _debug_draw_mode{-1};
    KneadConfigSlot _knead;

    // Render thread only.
    bool _face_present = false;
    int _face_count = 0;
    // One entry per face prepared this frame: whether its pose lets the warp run.
    std::vector<bool> _active_faces;
    FacePoseGate _pose_gate;
    std::vector<float> _points;
    std::vector<float> _working;
    std::vector<float> _angles;
    std::unique_ptr<MakeUpDebugDrawer> _debug_drawer;
};

// The same filter under a second class name.
class FaceFilter : public FaceBeautyFilter {
public:
    static FaceFilter* create();
};

}  // namespace ae

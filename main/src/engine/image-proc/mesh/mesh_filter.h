// Draws the first displayed face as a textured triangle mesh with the case's shaders (an empty text
// selects the built-in one for that stage), optionally over a copy of the whole frame. The mesh
// (indices and texture coordinates of one of the face model's mesh types) comes from the landmark
// store, and so do the face's dense points, its vertex positions.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/mesh/mesh_drawing.h"

namespace ae {

class MeshFilter : public Filter {
public:
    MeshFilter(const std::string& vertex, const std::string& fragment);
    // Null when allocation or the program's initialisation fails; render context current.
    static MeshFilter* create(const std::string& vertex, const std::string& fragment);
    ~MeshFilter() override;

    bool init();
    // Uploads this frame's points of display face 0, then runs the frame.
    void update(long long pts) override;
    void draw() override;

    // Fetches the indices and texture coordinates of the current mesh type and uploads them. GL
    // context of the render thread (or one sharing its objects) current.
    void rebuild_mesh();

    int mesh_type() const { return _mesh_type; }
    int mesh_index_count() const { return _mesh_index_count; }

private:
    void _upload_points();
    void _draw_mesh();

    unsigned _tex_coord_vertex_buffer = static_cast<unsigned>(-1);
    unsigned _points_vertex_buffer = static_cast<unsigned>(-1);
    unsigned _mesh_index_buffer = static_cast<unsigned>(-1);
    int _tex_coord_location = -1;
    BackgroundQuad _background;
    int _draw_bg_location = -1;
    // Both are set by property writes on any thread and read by the frame on the render thread.
    std::atomic<int> _mesh_type{0};
    std::atomic<bool> _need_draw_bg{true};
    int _mesh_index_count = 0;
    bool _points_allocated = false;
    // A mesh type set where no GL context may be current waits for the next frame.
    std::atomic<bool> _mesh_type_changed{false};
    std::string _vertex_text;
    std::string _fragment_text;
    std::vector<int> _mesh_indices;
    std::vector<float> _face_points;
    std::vector<float> _mesh_tex_coords;
};

}  // namespace ae

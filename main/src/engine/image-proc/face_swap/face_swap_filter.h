// Exchanges the faces in the camera frame: the frame is copied, then every tracked face (two to
// four) gets a triangle mesh over its own place that samples the frame where the next face is (the
// last face takes the first's), blended through a soft mask drawn over a standard face. Landmarks
// come from the landmark store; everything runs on the render thread.
#pragma once

#include <vector>

#include "engine/filter_framework/filter.h"
#include "engine/image-proc/mesh/mesh_drawing.h"

namespace ae {

class FaceSwapFilter : public Filter {
public:
    FaceSwapFilter() = default;
    static constexpr int kMaxFaces = 4;
    static constexpr const char* kMaskName = "res/texture/faceswap_mask.png";

    // Null only when allocation fails or the GL buffers cannot be made; render context current.
    static FaceSwapFilter* create();
    ~FaceSwapFilter() override;

    // Builds the program and the mesh buffers, and loads the mask of the loaded case (its resource
    // folder joined with kMaskName). Without a mask the output is the copy of the frame.
    bool init();

    void prepare_textures() override;
    void prepare_vertices() override;
    void draw() override;

    // The faces taking part in the current frame (0, or 2 to 4).
    int face_count() const { return _face_count; }
    bool has_mask() const { return _mask_texture != nullptr; }

private:
    void _draw_faces();

    std::vector<float> _standard_face_points;
    std::vector<float> _face_points;
    std::vector<int> _triangles;
    int _face_count = 0;
    unsigned _face_point_buffers[kMaxFaces] = {0, 0, 0, 0};
    unsigned _mask_coordinate_buffer = 0;
    unsigned _triangle_buffer = 0;
    BackgroundQuad _background;
    int _face_flag_location = -1;
    int _texcoord_location = -1;
    int _mask_texcoord_location = -1;
    TextureObject* _mask_texture = nullptr;
};

}  // namespace ae

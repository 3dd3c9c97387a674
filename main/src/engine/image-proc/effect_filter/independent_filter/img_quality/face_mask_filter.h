// The full-frame face mask of the skin graph: each tracked face's face-cover mesh drawn with a
// mask image, 0 everywhere else. Red is the smoothing weight (blue lowers it to 1 - blue), green the
// whitening weight. Without a mask image the meshes are drawn as (0, 0, 0, 1), so the merge pass
// uses its default weights on faces too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter_framework/filter.h"

class FaceMaskFilter : public ae::Filter {
public:
    static FaceMaskFilter* create();
    bool init();

    // Decodes the image as RGBA into the mask texture. False, nothing changed, when it cannot.
    bool set_mask_texture_path(const std::string& path);

    // Reads the faces tracked for this frame.
    void update(long long pts) override;
    void draw() override;

    FaceMaskFilter() = default;
    ~FaceMaskFilter() override;

private:
    void _draw_face(int face);
    // The face-cover mesh, once per filter; false when it is missing or indexes past its points.
    bool _upload_mesh();

    std::vector<float> _points;
    std::vector<float> _tex_coords;
    std::vector<uint32_t> _indices;
    bool _mesh_uploaded = false;
    size_t _uploaded_floats = 0;
    bool _mask_loaded = false;
    int _position_attribute = -1;
    int _tex_coord_attribute = -1;
    unsigned _buffers[3] = {0, 0, 0};  // positions, texture coordinates, indices
    ae::TextureObject* _mask = nullptr;
};

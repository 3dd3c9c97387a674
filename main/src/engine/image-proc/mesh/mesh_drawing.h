// GL steps the mesh-drawing filters share: filling a buffer, vertex pairs from a buffer, and the
// quad over the whole output that copies the frame beneath the meshes. Render thread only.
#pragma once

#include <cstddef>

namespace ae {

// Gives `buffer` new storage of `bytes` from `data` at binding point `target` (GL_ARRAY_BUFFER or
// GL_ELEMENT_ARRAY_BUFFER), leaving that point unbound.
void fill_buffer(unsigned target, unsigned buffer, const void* data, size_t bytes, unsigned usage);

// Feeds attribute `location` with (x, y) pairs from `buffer`, tightly packed.
void bind_vertex_pairs(int location, unsigned buffer);

// The output's unit square, (0, 1), (1, 1), (1, 0), (0, 0), drawn as two triangles.
class BackgroundQuad {
public:
    BackgroundQuad() = default;
    ~BackgroundQuad();
    BackgroundQuad(const BackgroundQuad&) = delete;
    BackgroundQuad& operator=(const BackgroundQuad&) = delete;

    // Makes and fills the buffers; the indices are 32-bit when `wide_indices`, else 16-bit.
    void create(bool wide_indices);
    bool exists() const { return _positions != 0; }
    // Draws with "position" at `position_location`, leaving no buffer bound and its array disabled.
    void draw(int position_location) const;

private:
    unsigned _positions = 0;
    unsigned _indices = 0;
    bool _wide_indices = false;
};

}  // namespace ae

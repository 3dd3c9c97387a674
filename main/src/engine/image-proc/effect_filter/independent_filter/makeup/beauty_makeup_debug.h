// Draws the landmark store's face meshes as green lines over the bound framebuffer, so that a
// developer sees where a filter's face points lie. Bit k of the draw mode (k = 0 to 5) selects
// mesh type k. Everything runs on the render thread with the render context current.
#pragma once

#include <memory>
#include <vector>

namespace ae {
class GLProgram;
}

class MakeUpDebugDrawer {
public:
    static constexpr int kSetCount = 6;

    MakeUpDebugDrawer();
    ~MakeUpDebugDrawer();
    MakeUpDebugDrawer(const MakeUpDebugDrawer&) = delete;
    MakeUpDebugDrawer& operator=(const MakeUpDebugDrawer&) = delete;

    // How a filter that owns a drawer takes a new mode: 0 removes the drawer, a positive mode
    // makes it when missing and passes the mode on, a negative mode changes nothing.
    static void apply_mode(std::unique_ptr<MakeUpDebugDrawer>& drawer, int mode);

    void set_draw_mode(int mode) { _draw_mode = mode; }
    int get_draw_mode() const { return _draw_mode; }
    // Points are x, y pairs in 0 to 1 of the framebuffer. Culling and all four blend factors are
    // as before the call afterwards.
    void draw(const std::vector<float>& points);
    // The number of line indices drawn for mesh type k.
    int get_index_count(int set) const { return _index_counts.at(static_cast<unsigned>(set)); }

private:
    int _draw_mode = 0;
    ae::GLProgram* _program = nullptr;
    unsigned _vertex_buffer = 0;
    std::vector<unsigned> _index_buffers;
    std::vector<int> _index_counts;
    // Bytes the vertex buffer holds; a longer list grows it.
    long _vertex_capacity = 0;
};

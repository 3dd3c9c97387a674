// Feeds arbitrary bytes to the ribbon's CPU half as a script could hand it over: a flag byte
// (closed, flatten, tile by width, planar), five settings (width, accuracy, maximum bend, vertex
// spacing, texture tiling) and then points, three raw floats each, so every float (infinities and
// not-a-number among them) reaches the path. A strip that is laid must fit 16-bit indices, hold
// only finite numbers and index only its own vertices; the run's time limit bounds the sampling.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/warpper/bezier_path.h"
#include "engine/warpper/bezier_strip.h"

namespace {

float read_float(const uint8_t*& data) {
    float value;
    std::memcpy(&value, data, sizeof(value));
    data += sizeof(value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t k_header = 1 + 5 * sizeof(float);
    if (size < k_header) return 0;
    const uint8_t flags = data[0];
    const uint8_t* at = data + 1;
    ae::BezierMeshOptions options;
    options.flatten = flags & 2;
    options.tile_by_width = flags & 4;
    options.space = (flags & 8) ? 1 : 0;
    options.width = read_float(at);
    options.accuracy = read_float(at);
    options.max_angle_error = read_float(at);
    options.min_vertex_spacing = read_float(at);
    options.texture_tiling = read_float(at);
    std::vector<ae::ARVec3> points;
    for (size_t left = size - k_header; left >= 3 * sizeof(float); left -= 3 * sizeof(float)) {
        const float x = read_float(at), y = read_float(at), z = read_float(at);
        points.emplace_back(x, y, z);
    }
    ae::BezierPath path(points, flags & 1);
    path.set_space(options.space);
    ae::BezierStrip strip;
    if (!ae::lay_bezier_strip(path, options, strip)) return 0;
    const size_t vertices = strip.vertices.size();
    if (vertices == 0 || vertices % 2 != 0 || vertices > 2 * ae::k_max_strip_sections) std::abort();
    if (strip.indices.size() != 3 * (vertices - 2)) std::abort();
    for (const ae::StripVertex& v : strip.vertices) {
        for (float value : {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2],
                            v.uv[0], v.uv[1]}) {
            if (!std::isfinite(value)) std::abort();
        }
    }
    for (uint16_t index : strip.indices) {
        if (index >= vertices) std::abort();
    }
    return 0;
}

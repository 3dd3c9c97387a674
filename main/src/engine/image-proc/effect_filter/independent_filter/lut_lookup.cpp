/*
 * Computes a colour table's cube edge and supplies the shared GLSL lookup. The lookup mixes the
 * two tiles around blue's level, for example tiles 31 and 32 when c.b is 0.5 in an 8 x 8-tile
 * table, where n is 63.
 */
#include "engine/image-proc/effect_filter/independent_filter/lut_lookup.h"

#include <cmath>

namespace ae {

// For 512, cbrt is 8, and 512 / 8 = 64.
float lut_dimension(float width) {
    return static_cast<float>(std::lround(static_cast<double>(width) / std::cbrt(static_cast<double>(width))));
}

const std::string& lut_lookup_glsl() {
    // The string is a function-local static, built once on the first call; C++ makes that first
    // initialisation thread-safe.
    static const std::string text =
        "vec2 lut_cell(float k, float cols, vec3 c, float n, float width, float height, float dimension) {\n"
        "    float y = floor(k / cols);\n"
        "    float x = k - y * cols;\n"
        "    return vec2((x * dimension + 0.5 + c.r * n) / width, (y * dimension + 0.5 + c.g * n) / height);\n"
        "}\n"
        "vec3 lut_lookup(sampler2D table, vec3 c, float width, float height, float dimension) {\n"
        "    float rows = height / dimension;\n"
        "    float cols = width / dimension;\n"
        "    float n = rows * cols - 1.0;\n"
        "    float b = c.b * n;\n"
        "    vec4 t1 = texture2D(table, lut_cell(floor(b), cols, c, n, width, height, dimension));\n"
        "    vec4 t2 = texture2D(table, lut_cell(ceil(b), cols, c, n, width, height, dimension));\n"
        "    return mix(t1, t2, fract(b)).rgb;\n"
        "}\n";
    return text;
}

}  // namespace ae

// Feeds arbitrary bytes to the curve-file reader and, for every file it admits, samples its four
// curves and chains them into the texture row; the sanitizers report any read outside the data,
// and every sampled level must be a finite level in 0..255.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/image-proc/effect_filter/independent_filter/img_quality/tone_curve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<ae::CurvePoints, 4> curves;
    if (!ae::parse_curve_file(data, size, curves)) return 0;
    std::vector<double> levels[4];
    for (int k = 0; k < 4; ++k) {
        levels[k] = ae::sample_tone_curve(curves[k]);
        if (levels[k].empty()) return 0;
        for (double level : levels[k]) {
            if (!std::isfinite(level) || level < 0.0 || level > 255.0) std::abort();
        }
    }
    std::array<uint8_t, 1024> texels{};
    ae::fill_curve_texels(levels[0], levels[1], levels[2], levels[3], texels);
    return 0;
}

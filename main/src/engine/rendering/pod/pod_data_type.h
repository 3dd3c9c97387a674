// The data type codes of model vertex and index data and the bytes one element of each takes.
#pragma once

#include <cstdint>

namespace pvr::assets {

enum PODDataType : uint32_t {
    k_type_float = 1,
    k_type_unsigned_short = 3,
    k_type_unsigned_int = 17,
};

// 0 for the codes that have no element width (0, 16 and above 18).
constexpr uint32_t pod_data_type_width(uint32_t type) {
    switch (type) {
        case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 17: case 18:
            return 4;
        case 3: case 11: case 12:
            return 2;
        case 10: case 13: case 14: case 15:
            return 1;
        default:
            return 0;
    }
}

}  // namespace pvr::assets

// The motion requests scripts fill in: durations and counts in milliseconds and cycles, vectors as
// texts of three comma-separated numbers. The scripting API turns them into motions.
#pragma once

#include <cstdint>
#include <string>

namespace ae {

struct MotionTiming {
    int32_t _duration = 1000;
    int32_t _repeat_max_count = 0;
    int32_t _start_offset = 0;
    int32_t _forward_direction = 1;
    int32_t _delay = 0;
    int32_t _interpolater_type = 0;
    int32_t _repeat_mode = 0;
};

struct TranslateMotionParam : MotionTiming {
    std::string _src_xyz = "0,0,0";
    std::string _dst_xyz = "0,0,0";
    std::string _curve0_xyz;
    std::string _curve1_xyz;
    std::string _curve2_xyz;
    std::string _curve3_xyz;
};

struct RotateMotionParam : MotionTiming {
    float _target_degree = 0.0f;
    float _source_degree = 0.0f;
    std::string _axis_xyz = "0,0,0";
};

struct ScaleMotionParam : MotionTiming {
    float _src = 1.0f;
    float _dst = 1.0f;
    std::string _src_xyz = "0,0,0";
    std::string _dst_xyz = "0,0,0";
};

}  // namespace ae

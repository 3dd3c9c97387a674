// The ids of the engine's settings. Scripts see the same numbers under the same names.
#pragma once

namespace ae {

enum AREngineConfigId : int {
    CFG_DEVICE_OVERAL_GRADE = 0,
    CFG_DEVICE_NAME = 1,
    CFG_DEVICE_TOTAL_MEMORY = 2,
    CFG_GRAPHIC_API_VERSION = 3,
    CFG_CPU_GRADE = 4,
    CFG_GPU_GRADE = 5,
    CFG_CHIP_SCORE = 6,
    CFG_CPU_SCORE = 7,
    CFG_GPU_SCORE = 8,
    CFG_GLOBAL_RESOLUTION = 9,
    CFG_GLOBAL_MSAA = 10,
    CFG_GLOBAL_SCENE_LOAD = 11,
    CFG_EFFECT_WATER_QUALITY = 12,
    CFG_EFFECT_VERTEX_ANIM_WATER_QUALITY = 13,
    CFG_EFFECT_SHADOW_TYPE = 14,
    CFG_EFFECT_SHADOW_MAP_SIZE = 15,
    CFG_EFFECT_BLOOM_QUALITY = 16,
    CFG_POST_PROCESS_BLOOM_QUALITY = 17,
    CFG_FILTER_SKIN_TYPE = 18,
    CFG_FILTER_WHITEN_TYPE = 19,
    CFG_FILTER_FACE_SHAPING_QUALITY = 20,
    CFG_FILTER_LUT_QUALITY = 21,
};

// Anti-aliasing values are the renderer's reset flags for that many samples, passed on unchanged.
enum MsaaValue : int {
    MSAA_NONE = 0,
    MSAA_2X = 16,
    MSAA_4X = 32,
    MSAA_8X = 48,
    MSAA_16X = 64,
};

}  // namespace ae

// The fixed tables of the face shaping filter: where each of the 39 warp slots of a face comes from
// in the 150 tracked points, which slots a caller may re-point, and the per-slot effect tables that
// the table-driven vertex shader reads in place of code per effect.
#pragma once

namespace ae {

constexpr int kFaceShapingSlots = 39;
constexpr int kFaceShapingPointsPerFace = 150;
constexpr int kFaceShapingMaxFaces = 4;
constexpr int kFaceShapingCustomSlots = 11;
constexpr int kFaceShapingWarpingSlots = 32;
constexpr int kFaceShapingEyeThinSlots = 9;

// The tracked point (0..149 within a face) each warp slot reads.
extern const int kFaceShapingSlotPoints[kFaceShapingSlots];
// The face contour slots whose source point a caller may replace, in the order it lists them.
extern const int kFaceShapingCustomSlotOrder[kFaceShapingCustomSlots];

// One effect set as the table shader takes it: each array holds one entry per slot.
template <int N>
struct FaceShapingEffectTable {
    int origin[N];
    int target[N];
    float radius_ratio[N];
    float target_ratio[N];
    float effect_ratio[N];
    int type[N];
};

extern const FaceShapingEffectTable<kFaceShapingWarpingSlots> kFaceShapingWarpingTable;
extern const FaceShapingEffectTable<kFaceShapingEyeThinSlots> kFaceShapingEyeThinTable;

}  // namespace ae

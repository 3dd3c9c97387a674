/*
 * Fills the header's tables with fixed values: a map from slot to point, the slots a caller may
 * re-point, and two per-slot effect tables whose six rows the table shader reads column by column.
 */
#include "engine/image-proc/effect_filter/independent_filter/face_shaping/face_shaping_tables.h"

namespace ae {

// Entry i is the point, within one face's 150, that slot i reads; every entry lies in 0..149.
const int kFaceShapingSlotPoints[kFaceShapingSlots] = {75, 6,  80, 57, 21, 38, 58, 62, 5,  7,  4,  8,   47,
                                                       48, 49, 50, 56, 55, 54, 53, 25, 40, 30, 34, 17,  13,
                                                       39, 43, 26, 22, 60, 64, 115, 72, 83, 73, 82, 77, 78};

// These entries are slot indices (each below 39), not point indices: the i-th point a caller lists
// replaces the source of the slot found here at position i.
const int kFaceShapingCustomSlotOrder[kFaceShapingCustomSlots] = {33, 34, 35, 36, 0, 2, 10, 11, 8, 9, 1};

// Types 1, 4 and 5 find their own points, so their origin and target slots are placeholders.
const FaceShapingEffectTable<kFaceShapingWarpingSlots> kFaceShapingWarpingTable = {
    {1, 8, 9, 4, 5, 10, 11, 33, 34, 10, 11, 19, 15, 16, 12, 17, 13, 18, 14, 20, 21, 1, 6, 22, 24, 25, 25, 25, 1, 25, 25,
     25},
    {31, 31, 31, 5, 4, 32, 32, 34, 33, 11, 10, 15, 19, 12, 16, 13, 17, 14, 18, 21, 20, 32, 7, 23, 25, 25, 25, 25, 32,
     25, 25, 25},
    {1.4f, 0.9f, 0.9f, 0.45f, 0.45f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
     0.5f, 0.5f, 0.5f, 0.35f, 0.35f, 1.2f, 1.5f, 1.5f, 1.5f, 1.0f, 1.0f, 1.0f, 1.2f, 1.0f, 1.0f, 1.0f},
    {0.9f, 0.85f, 0.85f, 0.4f, 0.4f, 0.75f, 0.75f, 0.95f, 0.95f, 0.9f, 0.9f, 0.4f, 0.4f, 0.95f, 0.95f, 0.9f,
     0.9f, 0.7f, 0.7f, 1.3f, 1.3f, 0.8f, 0.0f, 20.0f, -20.0f, 0.2f, 0.4f, 0.4f, 0.8f, 0.4f, 0.4f, 0.2f},
    {0.7f, 0.7f, 0.7f, 0.125f, 0.125f, 0.25f, 0.25f, 0.8f, 0.8f, 1.0f, 1.0f, 0.4f, 0.4f, 0.5f, 0.5f, 0.5f,
     0.5f, 0.5f, 0.5f, 0.7f, 0.7f, 0.3f, 0.15f, 0.3f, 0.3f, 0.08f, 0.1f, 0.1f, 0.3f, 0.1f, 0.1f, 0.04f},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 2, 1, 4, 5, 0, 4, 5, 1},
};

// Holds the same six rows as the warping table, over nine columns; its origin and target entries
// also name slots, and only types 0, 1 and 3 occur.
const FaceShapingEffectTable<kFaceShapingEyeThinSlots> kFaceShapingEyeThinTable = {
    {22, 24, 0, 2, 1, 8, 9, 10, 11},
    {23, 25, 3, 3, 3, 8, 9, 10, 11},
    {1.8f, 1.8f, 1.0f, 1.0f, 1.5f, 1.2f, 1.2f, 1.2f, 1.2f},
    {0.0f, 0.0f, 0.96f, 0.96f, 0.9f, 0.95f, 0.95f, 0.9f, 0.9f},
    {0.45f, 0.45f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
    {3, 3, 0, 0, 0, 1, 1, 1, 1},
};

}  // namespace ae

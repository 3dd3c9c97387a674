// The face model's data tables (neutral face, dense texture layout, triangle tables). The rows are
// generated from one neutral face by tools/face_model_tables.py; see there for how each is derived.
#pragma once

#include <cstdint>

namespace ae::face_model {

constexpr int kStandardFaceRows = 151;
constexpr int kDensePoints = 496;

// Neutral front face, one (x, y) per tracker landmark 0-150, y up.
extern const float kStandardFace[kStandardFaceRows][2];
// Where each dense point sits in the face texture; also the dense mesh's starting layout.
extern const float kDenseTexcoords[kDensePoints][2];

// Triangles over dense points.
extern const uint16_t kMeshType0[412][3];
extern const uint16_t kMeshType1[252][3];
extern const uint16_t kMeshType2[128][3];
extern const uint16_t kMeshType3[176][3];
extern const uint16_t kMeshType4[114][3];
extern const uint16_t kEyebrowMesh[40][3];
extern const uint16_t kFaceMesh[460][3];
extern const uint16_t kFaceCoverMesh[488][3];
extern const uint16_t kIndexList8[376][3];
extern const uint16_t kIndexList10[104][3];
// Triangles over the 51 points of the landmark subset.
extern const uint16_t kStandardFaceTriangles[71][3];

}  // namespace ae::face_model

// Face geometry the face filters draw with, computed from one tracked face: the dense face mesh, the
// head-pose angles, the normalised landmark subset, and the fixed triangle meshes of the face model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/data/landmark_types.h"

namespace ae {

class LandmarkUtils {
public:
    static constexpr int kMaxFaces = 10;
    static constexpr int kLandmarkCount = 190;
    static constexpr int kDensePointCount = 496;
    static constexpr int kSubsetPointCount = 51;

    // The tracked frame's size, which turns frame pixels into fractions of the frame. Sizes that
    // are missing or not positive are ignored: they would turn every point into inf or NaN.
    void set_frame_size(const float* width, const float* height);
    float frame_width() const { return _frame_width; }
    float frame_height() const { return _frame_height; }

    // 496 points as 992 floats. False, with `out` untouched, unless the face is usable and has
    // exactly 190 landmarks.
    bool get_dense_face_points(std::vector<float>& out, int face, const FaceLandmarkLists& landmarks,
                               const FacePoseList& poses) const;
    // Three angles in degrees; (0, 0, 0) and false when the face has no usable pose.
    static bool get_head_pose_angles(std::vector<float>& out, int face, const FacePoseList& poses);
    // The 51-point subset as 102 fractions of the frame; nothing when the face is not usable.
    void get_normalized_face_points(std::vector<float>& out, int face, const FaceLandmarkLists& landmarks) const;

    static bool get_mesh_by_type(int type, std::vector<int>& indices, std::vector<float>& texcoords);
    static void get_mesh_indices_by_type(int type, std::vector<int>& indices);
    static bool get_mesh_type0(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_mesh_type1(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_mesh_type2(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_mesh_type3(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_mesh_type4(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_face_cover_mesh(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_eyebrow_mesh(std::vector<int>& indices, std::vector<float>& texcoords);
    static bool get_face_mesh_indices_u16(std::vector<uint16_t>& indices);
    // The eyeball weight of every dense point, as the bits of a float per word.
    static bool get_eyeball_mesh_indices(std::vector<uint32_t>& out);
    static void get_standard_face_points(std::vector<float>& out);
    static void get_standard_face_triangles(std::vector<int>& out);

    // True when the list holds 1 to 10 faces and `face` names one of them.
    static bool is_usable_face(int face, size_t face_count);

private:
    float _frame_width = 180.0f;
    float _frame_height = 320.0f;
};

}  // namespace ae

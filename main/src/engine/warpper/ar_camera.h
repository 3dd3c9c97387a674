// The script camera: a node whose entity carries a camera component. It adds the camera's keys
// (view and projection matrices, field of view, near and far, transparency sorting, bloom) to the
// node's and maps points between the world and the window, whose picture is the centre of the
// larger camera preview.
#pragma once

#include <string>

#include "engine/warpper/ar_node.h"

namespace ae {

class CameraComponent;

class ARCamera : public ARNode {
public:
    ARCamera();
    // Leaves the camera cache of the Java side's scene functions, which must not hand it out again.
    ~ARCamera() override;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // Window pixels, y downwards from the top-left corner. (0, 0) without a live camera.
    ARVec2 project(const ARVec3& point);
    // `depth` runs from 0 at the near plane to far - near at the far plane. (0, 0, 0) without a
    // live camera.
    ARVec3 unproject(const ARVec2& point, float depth);
    bool is_visible_in_frustum(const BoundingBox* box);
    std::string location_relative_to_frustum(const BoundingBox*) { return std::string(); }
    // (right - left, top - bottom) of the orthographic bounds; (0, 0) without a camera.
    ARVec2 get_ortho_size();
    // The camera moves to `view` over `mode` milliseconds; clearing ends that move at its target.
    void set_view_override(const ARMat44& view, int mode);
    void clear_view_override();

private:
    CameraComponent* camera() const;
};

}  // namespace ae

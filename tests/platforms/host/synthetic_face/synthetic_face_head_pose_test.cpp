// The head pose the synthetic face reports carries the head's place as a tracker's does: the
// engine's default camera, on a screen of the frame's size, shows the pose's translation at the
// nose tip's pixel.
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/system/world/camera_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_test_host.h"
#include "synthetic_face/synthetic_face.h"

namespace ae::test {
namespace {

using SyntheticHeadPoseTest = WorldTest;

TEST_F(SyntheticHeadPoseTest, TheDefaultCameraShowsThePoseAtTheNoseTip) {
    const struct {
        int width;
        int height;
        float x;
        float y;
        float yaw;
        synthetic::FaceUp up;
    } cases[] = {
        {360, 640, 180.0f, 307.2f, 0.0f, synthetic::FaceUp::kRowsDown},
        {360, 640, 40.0f, 600.0f, 0.0f, synthetic::FaceUp::kRowsDown},
        {720, 1280, 500.0f, 100.0f, 30.0f, synthetic::FaceUp::kYUp},
        {640, 480, 320.0f, 240.0f, -20.0f, synthetic::FaceUp::kRowsDown},
        {640, 480, 10.0f, 470.0f, 0.0f, synthetic::FaceUp::kYUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << ", " << c.y);
        host.width = c.width;
        host.height = c.height;
        synthetic::SyntheticFaces faces(c.width, c.height);
        synthetic::SyntheticFaceSpec spec;
        spec.centre_x = c.x;
        spec.centre_y = c.y;
        spec.size = 100.0f;
        spec.id = 4;
        spec.yaw = c.yaw;
        spec.up = c.up;
        ASSERT_TRUE(faces.add_face(spec));
        const float* pose = faces.result().poses.at(0)->head_pose;
        EXPECT_EQ(pose[14], 0.0f) << "on the plane z = 0";
        EXPECT_EQ(pose[15], 1.0f);

        Scene scene;
        scene.create_default_camera();
        CameraComponent* camera = scene.find_active_camera(PROJECTION_PERSPECTIVE);
        ASSERT_NE(camera, nullptr);
        const glm::vec4 clip =
            camera->get_projection_matrix() * camera->get_view_matrix() * glm::vec4(pose[12], pose[13], pose[14], 1.0f);
        const float column = (clip.x / clip.w + 1.0f) / 2.0f * static_cast<float>(c.width);
        // Rows count down from the top; the world's y is up.
        const float row = (1.0f - clip.y / clip.w) / 2.0f * static_cast<float>(c.height);
        EXPECT_NEAR(column, c.x, 0.01f);
        EXPECT_NEAR(row, c.y, 0.01f);
    }
}

}  // namespace
}  // namespace ae::test

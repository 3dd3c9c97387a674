// The face data handler posing a loaded glTF model for real: a tracker joint moves the model's
// node, and the next frame draws the mesh where the joint put it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/loader/gltf_draw_fixture.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"

namespace ae::test {
namespace {

// A model whose node "square" draws a square of side 1 about its origin, hung as "face_RootNode"
// under the root of the shared application's current scene.
class FaceModelDrawTest : public GltfDrawTest {
protected:
    void TearDown() override {
        if (scene_root && model) scene_root->get_binding()->remove_child(model.get());
        handler.reset();
        on_gl([] { ARApplicationController::destroy_instance(); });
        GltfDrawTest::TearDown();
    }
    void load_face_model() {
        const std::vector<float> square = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        GltfWriter file;
        const int positions = file.floats(square, "VEC3", 3);
        const int list = file.indices({0, 1, 2, 2, 1, 3}, 5123);
        file.nodes = {R"({"name":"square","mesh":0,"scale":[0.5,0.5,1]})"};
        file.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(positions) +
                              "},\"indices\":" + std::to_string(list) + "}]}");
        load(file.write(folder, "", "face"));
        ASSERT_NE(component(), nullptr);
        roots()[0]->set_name("face_RootNode");

        ARApplication* app = ARApplication::shared_application();
        auto* scene = new ARScene();
        app->append_scene(scene);
        ASSERT_TRUE(app->add_scene("main", scene));
        scene_root = new Entity("root");
        scene->add_entity(scene_root);
        scene_root->ensure_binding()->add_child(model.get());
    }

    std::unique_ptr<ARFaceDataHandler> handler = std::make_unique<ARFaceDataHandler>();
    Entity* scene_root = nullptr;
};

TEST_F(FaceModelDrawTest, AJointMovesTheNodesMeshInTheNextFrame) {
    load_face_model();
    if (HasFatalFailure()) return;
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2));
    const std::vector<uint8_t> before = draw(placed);
    EXPECT_TRUE(lit(before, 32, 32));
    EXPECT_FALSE(lit(before, 48, 32));

    // The node keeps its half scale and moves one unit right: 100 of the tracker's centimetres.
    LandMarkSlot slot;
    slot.status = 200;
    slot.face_ids = {1};
    slot.head_poses.resize(1);
    slot.named_transforms = {{{"square", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1}}}};
    handler->process(slot);
    const std::vector<uint8_t> after = draw(placed);
    EXPECT_FALSE(lit(after, 32, 32));
    EXPECT_TRUE(lit(after, 48, 32));
    EXPECT_FALSE(lit(after, 60, 32));
}

}  // namespace
}  // namespace ae::test

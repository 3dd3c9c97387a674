// The face data handler over hand-filled landmark slots: a script scene made current in the shared
// application, with a root entity to hang glTF models under, and every message 1902 the handler
// sends kept in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/base/bridge/map_data.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_test_host.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "support/test_support.h"

namespace ae {
class ARScene;
class GltfRenderComponent;
}  // namespace ae

namespace ae::test {

// One tracker result as the tests write it: a face per id, each with a head pose unless `poses`
// says how many there are.
struct FaceFrame {
    int status = 200;
    std::vector<int64_t> ids;
    int poses = -1;
    std::vector<std::vector<std::string>> actions = {};
};

class FaceHandlerTest : public WorldTest {
protected:
    FaceHandlerTest();
    ~FaceHandlerTest() override;

    // A new current scene "main" (or `name`) with a root entity.
    ARScene* make_scene(const std::string& name = "main");
    // An entity under the root holding a glTF component with the nodes named, in that order.
    GltfRenderComponent* add_model(const std::string& entity_name, const std::vector<std::string>& nodes);
    void register_nodes(const std::vector<std::string>& names);

    static void fill(LandMarkSlot& slot, const FaceFrame& frame);
    // The message of one processed result, or an empty map when none was sent.
    MapData run(const LandMarkSlot& slot);
    MapData run(const FaceFrame& frame);
    // The parts of a message the face tables compare: track state, face nodes, head-pose count,
    // actions, the three flags, and "full" when the no-free-node line was logged for it.
    std::string summary(const MapData& message);

    std::unique_ptr<ARFaceDataHandler> handler = std::make_unique<ARFaceDataHandler>();
    std::vector<MapData> sent;
    LogCapture log;
    ARScene* scene = nullptr;
    Entity* root = nullptr;

private:
    int _bridge_handler = -1;
    size_t _full_lines = 0;
};

}  // namespace ae::test

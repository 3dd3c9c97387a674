/*
 * Builds the world that face data handler tests run in, and turns the handler's output into text
 * that tests can compare. The constructor subscribes to platform-to-script bridge messages,
 * appending each one to `sent`, then makes a current scene with a root entity. The destructor
 * drops the handler before unsubscribing, and then destroys the application controller, which
 * takes the scenes with it. Tests register node names, add glTF models, and feed hand-filled slots
 * through `run`, which returns the message that slot produced. `summary` flattens a message into
 * one line, and it carries a running count of logged full-node lines from one call to the next.
 */
#include "face_handler_fixture.h"

#include <algorithm>
#include <sstream>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/warpper/ar_scene.h"

namespace ae::test {

namespace {

// Matched as a whole logged line; `summary` compares how many times it has appeared so far with
// the count from its previous call.
const char* const k_full_line = "Face: all face nodes are occupied, new face id cannot be gived a node\n";

// Sorting the keys makes summaries independent of the map's own iteration order, so equal messages
// always give equal text.
std::vector<std::string> sorted_keys(const MapData& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map.values()) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// The lambda captures `this`, so the registration must be removed before the fixture goes away,
// which the destructor does.
FaceHandlerTest::FaceHandlerTest() {
    _bridge_handler = ArBridge::get_instance()->register_msg_handler(
        AR_MSG_PLATFORM_TO_SCRIPT, [this](int, int, const MapData& data) { sent.push_back(data); });
    make_scene();
}

FaceHandlerTest::~FaceHandlerTest() {
    // The handler is reset first, while the bridge subscription and the application it works in
    // are still in place.
    handler.reset();
    ArBridge::get_instance()->remove_msg_handler(_bridge_handler);
    // The application owns its scenes and goes with the controller.
    ARApplicationController::destroy_instance();
}

// The scene is appended to the application, registered under `name` and selected by that name; the
// current-scene check confirms that the name selected this scene, and `host.scene` points the
// world test host at it.
ARScene* FaceHandlerTest::make_scene(const std::string& name) {
    ARApplication* app = ARApplication::shared_application();
    scene = new ARScene();
    app->append_scene(scene);
    EXPECT_TRUE(app->add_scene(name, scene));
    app->set_current_scene_by_name(name);
    EXPECT_EQ(app->get_current_scene(), scene);
    root = new Entity("root");
    scene->add_entity(root);
    host.scene = scene;
    return scene;
}

GltfRenderComponent* FaceHandlerTest::add_model(const std::string& entity_name,
                                                const std::vector<std::string>& nodes) {
    // The entity goes under the root's binding, so its model sits in the current scene's tree.
    auto* entity = new Entity(entity_name);
    root->ensure_binding()->add_child(entity);
    auto* model = static_cast<GltfRenderComponent*>(entity->add_component(COMPONENT_GLTF_RENDER));
    for (const std::string& name : nodes) {
        GltfNode node;
        // Id and index are both read before the push, so each node's id and index entry equal its
        // position: {"a","b"} gives a->0 and b->1.
        node.id = int32_t(model->nodes.size());
        model->node_index.emplace(name, int32_t(model->nodes.size()));
        model->nodes.push_back(node);
    }
    return model;
}

void FaceHandlerTest::register_nodes(const std::vector<std::string>& names) {
    // The handler reads a count under "total_face_num" plus one name per key "0", "1", ... in the
    // order given; three names give keys "0" to "2".
    MapData table;
    table.put_int("total_face_num", int(names.size()));
    for (size_t i = 0; i < names.size(); ++i) table.put_string(std::to_string(i), names[i]);
    handler->register_face_node(&table);
}

void FaceHandlerTest::fill(LandMarkSlot& slot, const FaceFrame& frame) {
    slot.status = frame.status;
    slot.face_ids = frame.ids;
    // A negative `poses` means one identity head pose per face id; zero or a positive count gives
    // exactly that many, so ids {7,8} with poses 1 give a single pose.
    const size_t poses = frame.poses < 0 ? frame.ids.size() : size_t(frame.poses);
    slot.head_poses.assign(poses, FaceMatrix44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    slot.action_lists = frame.actions;
}

MapData FaceHandlerTest::run(const LandMarkSlot& slot) {
    // At most one message per processed slot is allowed; the count taken before the call shows
    // whether one was sent this time.
    const size_t before = sent.size();
    handler->process(slot);
    EXPECT_LE(sent.size(), before + 1);
    // A slot that sent nothing yields an empty map, which summarises to "-9-9-9".
    return sent.size() > before ? sent.back() : MapData();
}

MapData FaceHandlerTest::run(const FaceFrame& frame) {
    LandMarkSlot slot;
    fill(slot, frame);
    return run(slot);
}

// Each part appears only when its sub-map is present, and a missing int reads as -9; state 2 with
// flags 0, 1, 0 gives "state:2 010". Because `_full_lines` is updated on every call, "full" marks
// only lines logged since the previous summary, so take one summary per run, in order.
std::string FaceHandlerTest::summary(const MapData& message) {
    std::ostringstream out;
    if (const MapData* state = message.get_map_data("on_face_track_state_change")) {
        out << "state:" << state->get_int_or("state", -9) << " ";
    }
    if (const MapData* nodes = message.get_map_data("face_node_index_map")) {
        out << "nodes:";
        for (const std::string& name : sorted_keys(*nodes)) out << name << "=" << nodes->get_int_or(name, -9) << ",";
        out << " ";
    }
    if (const MapData* poses = message.get_map_data("face_headpose")) {
        out << "poses:" << poses->get_int_or("head_pose_num", -9) << " ";
    }
    if (const MapData* faces = message.get_map_data("on_face_action")) {
        out << "actions:";
        for (const std::string& face : sorted_keys(*faces)) {
            // Each face key maps to its own map of actions, printed as face{action=value,}.
            const MapData* actions = faces->get_map_data(face);
            out << face << "{";
            for (const std::string& action : sorted_keys(*actions)) out << action << "=" << actions->get_string(action) << ",";
            out << "}";
        }
        out << " ";
    }
    const size_t full = log.matching(k_full_line).size();
    if (full > _full_lines) out << "full ";
    _full_lines = full;
    out << message.get_int_or("bool_face_headpose", -9) << message.get_int_or("bool_on_face_track_state_change", -9)
        << message.get_int_or("bool_on_face_action", -9);
    return out.str();
}

}  // namespace ae::test

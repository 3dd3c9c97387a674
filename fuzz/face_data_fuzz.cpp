// Plays arbitrary tracker results on the face data handler: the bytes register face nodes (any
// count, any names), request message parts, and fill the landmark store's current slot with every
// list the handler reads (lengths differing from face to face, any codes, NaN and huge floats),
// each followed by the per-frame step, with the glTF models of the nodes removed and added in
// between. Nothing may crash, leak or trip the sanitizers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/data/face_result.h"
#include "engine/base/data/landmark.h"
#include "engine/base/data/landmark_slot.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/warpper/ar_face_data_handler.h"
#include "engine/warpper/ar_scene.h"
#include "fuzz_bytes.h"

namespace {

using ae::fuzz::Bytes;

// Each in.name draws from one of these pools, so node registrations, model roots, blend-shape
// nodes and slot joints can name the same things; the actions mix the colon-separated form with an
// extra part, an empty part and no colon at all.
const std::vector<const char*> k_nodes = {"face", "A", "B", "C"};
const std::vector<const char*> k_joints = {"jaw", "IM_HEAD_ROOT", "root", "brow"};
const std::vector<const char*> k_actions = {"blink:start", "blink:end", "smile:start", "a:b:c", ":x", "nod"};

// Builds a MapData table from the bytes and hands it to register_face_node; keys can repeat and
// can be decimal numbers or free text, and under any key the value may be a node name or an
// integer.
void register_nodes(ae::ARFaceDataHandler& handler, Bytes& in) {
    ae::MapData table;
    // The first flag decides whether "total_face_num" is present at all; the second picks a value
    // from the full int range or a small one.
    if (in.flag()) table.put_int("total_face_num", in.flag() ? in.any_int() : in.small_int());
    const size_t entries = in.count(5);
    for (size_t i = 0; i < entries; ++i) {
        const std::string key = in.flag() ? std::to_string(in.small_int()) : in.text();
        if (in.flag()) {
            table.put_string(key, in.name(k_nodes));
        } else {
            table.put_int(key, in.small_int());
        }
    }
    handler.register_face_node(&table);
}

// Adds an entity named after a node plus "_RootNode" under the root's binding, with a glTF render
// component whose node_index maps joint names to slots in nodes. The entity is returned even when
// no component was made, so remove_model can still detach and delete it.
ae::Entity* add_model(ae::Entity& root, Bytes& in) {
    auto* entity = new ae::Entity(in.name(k_nodes) + "_RootNode");
    root.ensure_binding()->add_child(entity);
    auto* model = static_cast<ae::GltfRenderComponent*>(entity->add_component(ae::COMPONENT_GLTF_RENDER));
    if (!model) return entity;
    const size_t nodes = in.count(3);
    for (size_t i = 0; i < nodes; ++i) {
        ae::GltfNode node;
        node.id = int32_t(i);
        // The index is taken before push_back, so it is the position of the node pushed on the
        // next line; here that equals i.
        model->node_index.emplace(in.name(k_joints), int32_t(model->nodes.size()));
        model->nodes.push_back(node);
    }
    return entity;
}

// Models go in last-added, first-removed order, and an empty list does nothing. Each entity is
// marked removed and detached from the root before it is deleted, so the root keeps no pointer to
// freed memory.
void remove_model(ae::Entity& root, std::vector<ae::Entity*>& models) {
    if (models.empty()) return;
    ae::Entity* entity = models.back();
    models.pop_back();
    entity->mark_removed();
    root.get_binding()->remove_child(entity);
    delete entity;
}

ae::FaceMatrix44 matrix(Bytes& in) {
    ae::FaceMatrix44 values{};
    // Each entry is either any float (NaN and infinities among them) or a small integer converted
    // to float.
    for (float& value : values) value = in.flag() ? in.any_float() : float(in.small_int());
    return values;
}

// The current slot after a minimal result, then every list from the bytes.
void fill_current_slot(Bytes& in) {
    // A result with status 200 is passed in first, so that the landmark store has a current slot
    // to overwrite.
    ae::FaceResult result{};
    result.status = 200;
    ae::LandMark::get_instance()->set_face_data(&result, 0, 0, 0, 1);
    ae::LandMarkSlot* slot = ae::LandMark::get_instance()->get_current_face_result();
    // If the slot is missing or cannot be taken, none of this step's list bytes are read, and
    // update_face_data still runs on whatever the slot holds.
    if (!slot || !slot->try_take()) return;
    slot->status = in.flag() ? 200 : in.any_int();
    // The remainder keeps the orientation within -4..4, and within 0..4 when the value is not
    // negative.
    slot->orientation = in.small_int() % 5;
    slot->mirror = in.small_int();
    // Every list below gets its own count, so a face can end up with three ids but a single head
    // pose or no landmarks at all.
    slot->face_ids.resize(in.count(4));
    // The remainder limits ids to -11..11, so different faces often share an id.
    for (int64_t& id : slot->face_ids) id = in.small_int() % 12;
    slot->head_poses.resize(in.count(4));
    for (ae::FaceMatrix44& pose : slot->head_poses) pose = matrix(in);
    slot->face_boxes.resize(in.count(4));
    for (ae::FaceBox& box : slot->face_boxes) {
        for (float& value : box) value = in.any_float();
    }
    slot->action_lists.resize(in.count(4));
    for (auto& actions : slot->action_lists) {
        actions.resize(in.count(3));
        for (std::string& action : actions) action = in.name(k_actions);
    }
    slot->landmarks.resize(in.count(4));
    for (auto& points : slot->landmarks) {
        points.resize(in.count(3));
        for (ae::FacePoint3& point : points) point = {in.any_float(), in.any_float(), in.any_float()};
    }
    slot->blend_shapes.resize(in.count(4));
    for (auto& shapes : slot->blend_shapes) {
        shapes.resize(in.count(3));
        for (auto& shape : shapes) shape = {in.text(), in.any_float()};
    }
    // assign first clears the joint maps left by the previous step; within a map, a repeated joint
    // name keeps only the last matrix.
    slot->named_transforms.assign(in.count(4), {});
    for (auto& joints : slot->named_transforms) {
        const size_t count = in.count(3);
        for (size_t i = 0; i < count; ++i) joints[in.name(k_joints)] = matrix(in);
    }
    // Pairs with try_take above; returning the slot before update_face_data lets the handler read
    // it.
    slot->release();
}

}  // namespace

// The host is static so that it outlives every input; it is set as the world host again on each
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    Bytes in(data, size);
    // The application owns its scenes; the controller takes both along at the end of the input.
    ae::ARApplication* app = ae::ARApplication::shared_application();
    // The scene is both appended and registered under "main", and then made current, so that the
    // application and the host both see the same scene.
    auto* scene = new ae::ARScene();
    app->append_scene(scene);
    app->add_scene("main", scene);
    app->set_current_scene_by_name("main");
    scene->add_entity(new ae::Entity("root"));
    host.set_current_scene(scene);
    ae::Entity& root = *scene->get_root_entity();
    // Holds the model entities added so far, so the nested block can remove them all before the
    // handler goes away.
    std::vector<ae::Entity*> models;
    {
        // The handler lives only in this block, so it is destroyed before the scene and the
        // controller are torn down.
        ae::ARFaceDataHandler handler;
        if (in.flag()) register_nodes(handler, in);
        const size_t requests = in.count(3);
        for (size_t i = 0; i < requests; ++i) handler.register_face_data(in.name({"face_box", "feature_points"}));
        while (!in.empty()) {
            // One byte chooses each step: values 0 to 4 pick an edit, and 5 fills the slot and
            // runs the per-frame update.
            switch (in.byte() % 6) {
                case 0: models.push_back(add_model(root, in)); break;
                case 1: remove_model(root, models); break;
                case 2: handler.register_blend_shape_node(in.name(k_nodes)); break;
                case 3: handler.apply_blend_shape_weights({{in.text(), in.any_float()}}); break;
                case 4: register_nodes(handler, in); break;
                default:
                    fill_current_slot(in);
                    handler.update_face_data();
                    break;
            }
        }
        while (!models.empty()) remove_model(root, models);
    }
    // The host lets go of the scene before the controller destroys it, so it never holds a pointer
    // to a freed scene.
    host.set_current_scene(nullptr);
    ae::ARApplicationController::destroy_instance();
    ae::set_world_host(nullptr);
    return 0;
}

/*
 * Builds the document's joysticks. Each element is detached from the "joysticks" array and given a
 * holder entity under "_joysticks". Its "outer" object and the "inner" object nested in it are
 * built by the scene loader as the base and the knob below it. The detached trees pass to their
 * node descriptions, the rest of the element is freed, and each joystick takes its geometry from
 * the descriptions' HUD data.
 */
#include "engine/loader/joystick_loader.h"

#include <cJSON.h>

#include <cmath>
#include <string>

#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/loader/json_values.h"
#include "engine/loader/node_initial_data.h"
#include "engine/loader/scene_load_target.h"
#include "engine/loader/scene_loader.h"
#include "engine/system/world/binding_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"

namespace ae {

namespace {

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonTree = std::unique_ptr<cJSON, JsonDeleter>;

constexpr float k_zero_ratio = 1e-6f;

// Hangs a new entity of that name under `parent`'s binding; null, with nothing made, without one.
Entity* add_child_entity(Entity& parent, const std::string& name) {
    // Checked before the Entity is allocated, so a parent that gets no binding leaks nothing.
    BindingComponent* binding = parent.ensure_binding();
    if (!binding) return nullptr;
    auto* child = new Entity(name);
    binding->add_child(child);
    return child;
}

// Builds the description (which takes `json` over) and hangs the entity under `parent`.
Entity* build_part(JsonTree json, Entity& parent, SceneLoadTarget& scene, SceneLoader& loader,
                   std::shared_ptr<NodeInitialData>& description) {
    // The description is parsed from the tree first and then owns it through _pending_json; it
    // keeps the tree even when no binding or entity follows.
    description = NodeInitialData::create(json.get());
    description->_pending_json = json.release();
    BindingComponent* binding = parent.ensure_binding();
    if (!binding) return nullptr;
    Entity* entity = loader.build_node(description, scene);
    if (entity) binding->add_child(entity);
    return entity;
}

// Example: {"rectangle": {"widthRatio": 0.5}} gives (0, 0, 0.5, 0), which is set. A responseRegion
// that is no object reads as four zeros, and so does one without an object "rectangle"; either way
// nothing changes.
void read_response_region(const cJSON* element, Joystick& joystick) {
    const cJSON* region = json::member(element, "responseRegion");
    if (!region) return;
    const cJSON* rectangle = json::object_member(region, "rectangle");
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* keys[4] = {"marginLeftRatio", "marginTopRatio", "widthRatio", "heightRatio"};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        values[i] = rectangle ? json::read_float(rectangle, keys[i], 0.0f) : 0.0f;
        any = any || std::fabs(values[i]) >= k_zero_ratio;
    }
    // All four zero (or absent) keeps the whole screen.
    if (any) joystick.set_response_region(values[0], values[1], values[2], values[3]);
}

}  // namespace

void JoystickLoader::load_joysticks(cJSON* document, SceneLoadTarget& scene, SceneLoader& loader) const {
    Entity* root = scene.get_world().get_root_entity();
    cJSON* list = document ? cJSON_GetObjectItem(document, "joysticks") : nullptr;
    if (!root || !list) return;
    Entity* all = add_child_entity(*root, "_joysticks");
    if (!all) return;
    // Gives "_joysticks" its own binding even when the array is empty or is not an array (which
    // counts zero elements).
    all->ensure_binding();
    // May be null: the joysticks are then still built into the scene, but each unique pointer is
    // destroyed at the end of its iteration.
    InputController* input = scene.get_input_controller();
    const int count = cJSON_IsArray(list) ? cJSON_GetArraySize(list) : 0;
    for (int index = 0; index < count; ++index) {
        // Always takes element 0. Each detach shortens the array by one, so detaching at `index`
        // would skip every other element; the count read before the loop bounds the iterations.
        JsonTree element(cJSON_DetachItemFromArray(list, 0));
        std::unique_ptr<Joystick> joystick = load_joystick(element.get(), all, scene, loader, index);
        if (input) input->add_joystick(std::move(joystick));
    }
}

std::unique_ptr<Joystick> JoystickLoader::load_joystick(cJSON* element, Entity* parent, SceneLoadTarget& scene,
                                                        SceneLoader& loader, int index) const {
    if (!element || !parent || index < 0) return nullptr;
    auto joystick = std::make_unique<Joystick>();
    // A "name" that is no string is treated as absent.
    const char* name = json::string_member(element, "name");
    joystick->set_name(name ? std::string(name) : "_defaultJoystick" + std::to_string(index));
    Entity* holder = add_child_entity(*parent, joystick->get_name());
    if (!holder) return nullptr;
    holder->ensure_binding();
    // Only present keys touch the flags, so absent ones keep the Joystick's defaults; true or a
    // nonzero number reads as set.
    if (const cJSON* relative = json::member(element, "relative")) joystick->set_relative(json::as_flag(relative));
    if (const cJSON* back = json::member(element, "relativeBackOrigin")) joystick->set_relative_back_origin(json::as_flag(back));
    read_response_region(element, *joystick);

    JsonTree outer(cJSON_DetachItemFromObject(element, "outer"));
    if (!outer) return joystick;
    // Taken out of the outer tree before the base is built, so the knob is not part of the base's
    // description. With no "inner", the outer tree is freed here and nothing is built.
    JsonTree inner(cJSON_DetachItemFromObject(outer.get(), "inner"));
    if (!inner) return nullptr;
    std::shared_ptr<NodeInitialData> base_description;
    Entity* base = build_part(std::move(outer), *holder, scene, loader, base_description);
    if (!base) return nullptr;
    joystick->set_outer_entity(base);
    std::shared_ptr<NodeInitialData> knob_description;
    Entity* knob = build_part(std::move(inner), *base, scene, loader, knob_description);
    if (!knob) return nullptr;
    joystick->set_inner_entity(knob);

    const HudElementDesc& base_hud = base_description->_hud_element;
    const HudElementDesc& knob_hud = knob_description->_hud_element;
    joystick->set_outer_geometry(json::narrow_to_float(base_hud.margin_left), json::narrow_to_float(base_hud.margin_top),
                                 json::narrow_to_float(base_hud.width_ratio), json::narrow_to_float(base_hud.height_ratio));
    joystick->set_inner_geometry(json::narrow_to_float(knob_hud.margin_left), json::narrow_to_float(knob_hud.margin_top),
                                 json::narrow_to_float(knob_hud.width_ratio), json::narrow_to_float(knob_hud.height_ratio));
    return joystick;
}

}  // namespace ae

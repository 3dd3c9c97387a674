// Plays arbitrary input on a scene's input controller: the bytes become the platform's
// interaction configuration tree, mapping strings, model settings, an on-screen button and
// joystick, and a stream of gesture and touch events of any kind (fingers anywhere, NaN and huge
// coordinates and movements included, touches of any phase value and id), with entities removed
// between events. Nothing may crash, leak or trip the sanitizers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/bridge/map_data.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/input/button.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/log/constants.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/standalone_world_host.h"
#include "engine/warpper/ar_scene.h"
#include "fuzz_bytes.h"

namespace {

using ae::fuzz::Bytes;

const std::vector<const char*> k_gestures = {"gesture_scroll", "gesture_single_finger_scroll",
                                             "gesture_two_finger_scroll", "gesture_two_finger_pinch",
                                             "gesture_two_finger_unpinch", "gesture_swipe"};
// Interaction names, picked the same way: a byte of 4 gives "interaction_scale_up", a byte of 200
// gives free text.
const std::vector<const char*> k_interactions = {"interaction_none", "interaction_plane_move",
                                                 "interaction_space_move", "interaction_rotate",
                                                 "interaction_scale_up", "interaction_scale_down"};

// A value under the key of one of the kinds the reader might meet.
void put_any(ae::MapData& map, const std::string& key, Bytes& in) {
    // Three kinds and an absent key: a byte of 7 gives 7 % 4 = 3, so the key is left out and the
    // reader meets a missing value.
    switch (in.byte() % 4) {
        case 0: map.put_int(key, in.small_int()); break;
        case 1: map.put_float(key, in.any_float()); break;
        case 2: map.put_string(key, in.name(k_interactions)); break;
        default: break;
    }
}

// Builds environment, then "interactioninfo", then four sub-maps, each put in only on its own
// flag, so a reader can find the tree missing at any level. Every value is read before any flag,
// so the byte order stays fixed whichever maps are kept.
ae::MapData configuration(Bytes& in) {
    ae::MapData mapping;
    for (const char* gesture : k_gestures) put_any(mapping, gesture, in);
    ae::MapData plane;
    for (const char* key : {"limit_radius", "radius_min", "radius_max", "limit_step_length", "step_length",
                            "limit_far_frustum", "move_leave_callback"}) {
        put_any(plane, key, in);
    }
    ae::MapData space;
    put_any(space, "limit_radius_invariant", in);
    ae::MapData scale;
    put_any(scale, "limit_distance_factor", in);
    ae::MapData info;
    if (in.flag()) info.put_map_data("continuous_mapping", mapping);
    if (in.flag()) info.put_map_data("plane_move_config", plane);
    if (in.flag()) info.put_map_data("space_move_config", space);
    if (in.flag()) info.put_map_data("scale_config", scale);
    ae::MapData environment;
    if (in.flag()) environment.put_map_data("interactioninfo", info);
    return environment;
}

// Touch radius and scale limits are raw bits, so NaN, infinite, negative or inverted limits reach
// the entity.
ae::Entity* add_entity(ae::ARScene& scene, const std::string& name, const glm::vec3& position, Bytes& in) {
    auto* entity = new ae::Entity(name);
    entity->set_touchable(in.flag());
    entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
    entity->set_touch_zone_radius(in.any_float());
    entity->set_min_scale(in.any_float());
    entity->set_max_scale(in.any_float());
    entity->set_event_handler(0, in.small_int());
    scene.add_entity(entity);
    return entity;
}

ae::GestureEvent gesture(Bytes& in) {
    // small_int is signed, so the kind ranges over -11..11: a byte of 0xF5 is -11, and -11 % 12
    // stays -11.
    const int kind = in.small_int() % 12;
    const int id1 = in.small_int();
    const int id2 = in.small_int();
    const bool flag = in.flag();
    float v[9];
    for (float& value : v) value = in.any_float();
    // The only input read inside the argument list is the one small_int, so the unspecified order
    // in which arguments are evaluated cannot change which bytes go where.
    return ae::GestureEvent(kind, 0, id1, id2, in.small_int(), flag, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                            v[8]);
}

// A few ids most of the time, so that touches meet the ones that hold slots and widgets; any
// 32 bits otherwise.
ae::TouchEvent touch(Bytes& in) {
    uint32_t id = in.byte();
    // A byte of 250 or more is followed by four bytes that push it out of the 32-bit id: 250, 00
    // 00 00 05 gives id 5. Any other byte keeps the id in 0..3, e.g. 7 gives 3.
    if (id >= 250) {
        for (int i = 0; i < 4; ++i) id = (id << 8) | in.byte();
    } else {
        id %= 4;
    }
    const float x = in.any_float();
    const float y = in.any_float();
    // Any signed byte becomes the phase, so values outside the named phases reach on_touch.
    const auto phase = static_cast<ae::TouchPhase>(in.small_int());
    return ae::TouchEvent(id, x, y, 0, 0, 0, phase, 1.0f);
}

// Called while both entities are still present, so each modulo below divides by 2 and never by
// zero.
void add_widgets(ae::InputController& input, const std::vector<ae::Entity*>& entities, Bytes& in) {
    auto button = std::make_unique<ae::Button>();
    button->set_name("button");
    button->set_entity(entities[in.byte() % entities.size()]);
    bool height_relative = in.flag();
    button->set_region(in.any_float(), in.any_float(), in.any_float(), in.any_float(), &height_relative);
    button->set_state_textures({{"normal", in.text()}, {"active", in.text()}, {"hover", in.text()}});
    input.add_button(std::move(button));
    auto joystick = std::make_unique<ae::Joystick>();
    joystick->set_name("joystick");
    joystick->set_outer_entity(entities[in.byte() % entities.size()]);
    joystick->set_inner_entity(entities[in.byte() % entities.size()]);
    joystick->set_outer_geometry(in.any_float(), in.any_float(), in.any_float(), in.any_float());
    joystick->set_inner_geometry(in.any_float(), in.any_float(), in.any_float(), in.any_float());
    if (in.flag()) joystick->set_response_region(in.any_float(), in.any_float(), in.any_float(), in.any_float());
    joystick->set_relative(in.flag());
    joystick->set_relative_back_origin(in.flag());
    input.add_joystick(std::move(joystick));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The host outlives every run; each run installs it and removes it again at the end.
    static ae::StandaloneWorldHost host;
    ae::set_world_host(&host);
    Bytes in(data, size);
    // The first flag picks one of two version strings for the whole run.
    ae::Constants::compatible_version = in.flag() ? "2.0.0" : "1.0.0";
    {
        // Scoped so the scene and everything in it is destroyed before the host is detached.
        ae::ARScene scene;
        host.set_current_scene(&scene);
        scene.create_default_camera();
        scene.get_user_interaction_config().enable_touch_zone = in.flag();
        scene.get_user_interaction_config().disable_accompany = in.flag();
        std::vector<ae::Entity*> entities = {add_entity(scene, "near", glm::vec3(0, 0, 200), in),
                                             add_entity(scene, "far", glm::vec3(100, -50, -300), in)};
        ae::InputController& input = *scene.get_input_controller();
        ae::GestureController& gestures = *input.get_gesture_controller();
        const ae::MapData environment = configuration(in);
        gestures.load_interaction_config(&environment);
        // Zero to three mapping strings, each an optional "-" between two names, e.g.
        // "gesture_swipe-interaction_rotate" or a pair of free texts.
        const int mappings = in.byte() % 4;
        for (int i = 0; i < mappings; ++i) {
            gestures.set_property_string("continuous_interaction_mapping",
                                         in.name(k_gestures) + (in.flag() ? "-" : "") + in.name(k_interactions));
        }
        gestures.set_property_vec4("interaction_plane_move/move_plane",
                                   ae::ARVec4(in.any_float(), in.any_float(), in.any_float(), in.any_float()));
        // The default responser is left enabled when the flag byte is even.
        gestures.set_property_bool("default_responser_enabled", !in.flag());
        gestures.set_responser_entity(entities[in.byte() % entities.size()]);
        add_widgets(input, entities, in);
        // Reads events until the input runs out. A byte % 16 of 0 removes an entity while any
        // remain, 1..5 makes a touch, 6..15 makes a gesture; with no entities left, a 0 falls
        // through to a touch.
        while (!in.empty()) {
            const uint8_t op = in.byte() % 16;
            if (op == 0 && !entities.empty()) {
                // Removed between events, possibly while a gesture holds it.
                scene.destroy_entity(entities.back());
                entities.pop_back();
                continue;
            }
            if (op < 6) {
                const ae::TouchEvent event = touch(in);
                input.on_touch(&event);
                continue;
            }
            const ae::GestureEvent event = gesture(in);
            input.on_gesture(&event);
        }
        // Cleared before the scene leaves its scope, so the host never holds a destroyed scene.
        host.set_current_scene(nullptr);
    }
    ae::set_world_host(nullptr);
    return 0;
}

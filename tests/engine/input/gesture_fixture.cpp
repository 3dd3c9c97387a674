/*
 * Installs the fixture's scripted host as the world host for the test's lifetime and puts the
 * previous host back on teardown. Each scene is owned by the fixture while the host holds only a
 * raw pointer to it, so that pointer is cleared before the scene is replaced or destroyed. Scripts
 * run in the host's own VM, and events() reads back the bridge messages the recording port
 * captured. The free helpers build one- and two-finger gesture events and stamp the phase a
 * controller would set.
 */
#include "gesture_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <lua.hpp>

#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/luavm/lua_function_table.h"
#include "engine/system/world/camera_component.h"
#include "support/box_mesh.h"
#include "support/lua_eval.h"

namespace ae::test {

// The host in place before the test is captured before set_world_host replaces it, so the
// destructor can restore it.
GestureTest::GestureTest() : _previous(get_world_host()) {
    set_world_host(&host);
    host.width = 1000;
    host.height = 1000;
    fresh_scene();
}

void GestureTest::fresh_scene() {
    // Cleared first so the host never points at the old scene while the assignment below destroys
    // it.
    host.scene = nullptr;
    scene = std::make_unique<ARScene>();
    host.scene = scene.get();
    camera = scene->create_default_camera();
    // The view runs straight down the y axis, so up cannot be +y; (0, 0, -1) is used instead.
    look({0, 1000, 0}, {0, 0, 0}, {0, 0, -1});
}

GestureTest::~GestureTest() {
    host.scene = nullptr;
    scene.reset();
    set_world_host(_previous);
}

void GestureTest::look(const glm::vec3& eye, const glm::vec3& center, const glm::vec3& up, float far) {
    CameraComponent* component = camera->get_camera();
    component->enabled = true;
    // With fov 90 on a square screen, the half screen of 500 pixels spans the camera's height on
    // the ground: 1000 units at height 1000, so 100 pixels cover 200 units.
    component->set_perspective(90.0f, 1.0f, far);
    // lookAt yields a view matrix, and its inverse is the camera's placement in the world.
    camera->set_world_matrix(glm::inverse(glm::lookAt(eye, center, up)));
}

Entity* GestureTest::add_box(const std::string& name, const glm::vec3& position, const glm::vec3& half_extents) {
    auto* entity = new Entity(name);
    entity->set_touchable(true);
    entity->set_world_matrix(glm::translate(glm::mat4(1.0f), position));
    scene->add_entity(entity);
    give_box_mesh(*entity, -half_extents, half_extents);
    return entity;
}

std::string GestureTest::script(const std::string& expression) {
    return lua_eval(host.vm.get_lua_executor()->get_state(), expression);
}

int GestureTest::keep(const std::string& global) {
    lua_State* state = host.vm.get_lua_executor()->get_state();
    lua_getglobal(state, global.c_str());
    // The global read by lua_getglobal is still on top of the stack here, and it is popped after
    // being referenced so the stack ends as it began.
    const int number = lua_ref_function(state, -1);
    lua_pop(state, 1);
    return number;
}

std::vector<std::string> GestureTest::events() const {
    std::vector<std::string> result;
    for (const SentMessage& message : port.of_type(AR_MSG_EVENT)) {
        result.push_back(message.data.get_string("id") + ":" + message.data.get_string("type"));
    }
    return result;
}

GestureEvent one_finger(int kind, float x, float y, float dx, float dy, bool flag) {
    return GestureEvent(kind, 0, 0, -1, SWIPE_NONE, flag, x, y, dx, dy, 0, 0, 0, 0, 0);
}

GestureEvent two_fingers(int kind, float x, float y, float dx, float dy, bool flag) {
    // The fingers sit 50 pixels either side of x: with x = 500 they are at 450 and 550, both at
    // height y.
    return GestureEvent(kind, 0, 0, 1, SWIPE_NONE, flag, x - 50, y, dx, dy, x + 50, y, dx, dy, 0);
}

GestureEvent phased(GestureEvent event, int phase) {
    event.set_phase(phase);
    return event;
}

}  // namespace ae::test

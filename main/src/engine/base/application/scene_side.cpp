#include "engine/base/application/scene_side.h"

#include "engine/base/application/ar_application.h"
#include "engine/base/application/call_if_set.h"

namespace ae {

namespace {

// Made on first use, because the scene side installs itself from a static initialiser of its own,
// which may run before this file's; never destroyed, because applications may still be torn down
// during the exit-time destruction of singletons.
SceneSide& slot() {
    static SceneSide* instance = new SceneSide();
    return *instance;
}

}  // namespace

void install_scene_side(SceneSide side) { slot() = std::move(side); }

const SceneSide& scene_side() { return slot(); }

// The application constructors fill their records through the scene side.
void ARBaseApplication::register_scene_callbacks() { call_if_set(scene_side().fill_scene_callbacks, *this); }

void ARBaseApplication::register_input_callbacks() { call_if_set(scene_side().fill_input_callbacks, *this); }

void ARBaseApplication::register_music_callbacks() { call_if_set(scene_side().fill_music_callbacks, *this); }

void ARApplication::register_face_callbacks() { call_if_set(scene_side().fill_face_callbacks, *this); }

void ARApplication::register_arapp_scene_callbacks() { call_if_set(scene_side().fill_arapp_scene_callbacks, *this); }

}  // namespace ae

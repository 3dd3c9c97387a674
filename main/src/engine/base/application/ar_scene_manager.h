// The scene manager of an application: its registry of world scenes, made and owned by the
// application itself (scripts never see it); "NONE" while no scene is current.
#pragma once

#include "engine/system/world/scene_manager.h"

namespace ae {

class ARSceneManager : public SceneManager {
public:
    ARSceneManager() : SceneManager("NONE") {}
};

}  // namespace ae

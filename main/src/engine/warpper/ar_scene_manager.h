// The scene manager of an application; "NONE" while no scene is current.
#pragma once

#include "engine/system/world/scene_manager.h"

namespace ae {

class ARSceneManager : public SceneManager {
public:
    ARSceneManager() : SceneManager("NONE") {}
};

}  // namespace ae

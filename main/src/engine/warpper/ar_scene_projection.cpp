// Mapping between the world and the window through the scene's active camera.
#include "engine/base/application/application.h"
#include "engine/warpper/ar_camera.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

ARVec3 ARScene::unproject(float x, float y, float depth) {
    ARCamera* camera = get_active_camera();
    return camera ? camera->unproject(ARVec2(x, y), depth) : ARVec3();
}

ARVec3 ARScene::project(float x, float y, float z) {
    ARCamera* camera = get_active_camera();
    const int width = Application::get_screen_width();
    const int height = Application::get_screen_height();
    // A window without a size has no fractions; dividing by zero would hand scripts infinities.
    if (!camera || width <= 0 || height <= 0) return ARVec3();
    const ARVec2 pixel = camera->project(ARVec3(x, y, z));
    return ARVec3(pixel.x / float(width), pixel.y / float(height), 0.0f);
}

}  // namespace ae

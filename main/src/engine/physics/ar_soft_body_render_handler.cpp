#include "engine/physics/ar_soft_body_render_handler.h"

#include "engine/physics/engine_logger.h"

namespace ae {

void ARSoftBodyRenderHandler::resize_nodes(int count) {
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    _positions.resize(size);
    _normals.resize(size);
}

void ARSoftBodyRenderHandler::set_node_position(int i, const glm::vec3& position) {
    if (i >= 0 && static_cast<size_t>(i) < _positions.size()) _positions[i] = position;
}

void ARSoftBodyRenderHandler::set_node_normal(int i, const glm::vec3& normal) {
    if (i >= 0 && static_cast<size_t>(i) < _normals.size()) _normals[i] = normal;
}

void ARSoftBodyRenderHandler::update() {
    if (!_target) {
        AE_ENGINE_LOGGER("ARSoftBodyRenderHandler target is null\n");
        return;
    }
    _positions.clear();
    _normals.clear();
}

}  // namespace ae

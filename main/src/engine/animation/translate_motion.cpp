/*
 * Moves the entity along a curve. The constructor picks relative or absolute mode, bind fixes a
 * relative motion's endpoints from the entity's position, and apply writes the source plus the
 * curve's point for the whole offset at that progress.
 */
#include "engine/animation/translate_motion.h"

#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"

namespace ae {

namespace {
// A null curve becomes a LinearCurve, so apply can call _curve without a check.
std::unique_ptr<Curve> or_line(std::unique_ptr<Curve> curve) {
    return curve ? std::move(curve) : std::make_unique<LinearCurve>();
}
}  // namespace

TranslateMotion::TranslateMotion(const glm::vec3& target, std::unique_ptr<Curve> curve)
    : _source(0.0f), _target(target), _absolute(false), _curve(or_line(std::move(curve))) {}

TranslateMotion::TranslateMotion(const glm::vec3& source, const glm::vec3& target, std::unique_ptr<Curve> curve)
    : _source(source), _target(target), _absolute(true), _curve(or_line(std::move(curve))) {}

void TranslateMotion::bind(Entity* entity) {
    if (_absolute || !entity || !entity->get_transform()) return;
    const glm::vec3 current = entity->get_transform()->position;
    _source = current;
    // The target becomes an offset from the start: at (1,0,0), a target of (0,2,0) ends at
    // (1,2,0).
    _target += current;
}

void TranslateMotion::restore() {
    if (entity()) entity()->set_world_position(_source);
}

void TranslateMotion::apply(float progress) {
    // Progress above 1 writes nothing.
    if (progress > 1.0f || !entity() || !entity()->get_transform()) return;
    glm::vec3 offset = _target - _source;
    entity()->get_transform()->position = _source + _curve->point_at(offset, progress);
}

}  // namespace ae

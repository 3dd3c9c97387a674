/*
 * Receives Bullet contact results and passes them to a Lua-side collision handler.
 * ARCollisionCallback accepts a pair by group and mask, and for each contact point it calls
 * on_collision with both objects and one world point on each. The Lua listener turns the points
 * into "vec3" arrays and reads each body's name through its user pointer. It then asks the world
 * host to call its handler, putting the listener's own body first.
 */
#include "engine/physics/ar_collision_callback.h"

#include <algorithm>

#include "engine/base/bridge/array_data.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

ArrayData vec3_list(const std::vector<btVector3>& points) {
    ArrayData list("vec3");
    for (const btVector3& p : points) list.push_vec3(ARVec3(p.x(), p.y(), p.z()));
    return list;
}

}  // namespace

// The user pointer is read as a std::string holding the body's name; a null object or a null
// pointer gives "".
std::string bullet_object_name(const btCollisionObject* object) {
    const auto* name = object ? static_cast<const std::string*>(object->getUserPointer()) : nullptr;
    return name ? *name : std::string();
}

ARCollisionCallback::ARCollisionCallback() {
    // Group 1 and a mask of all bits, so these values pass every pair whose own mask includes bit
    // 1.
    m_collisionFilterGroup = 1;
    m_collisionFilterMask = -1;
    m_closestDistanceThreshold = 0;
}

bool ARCollisionCallback::needsCollision(btBroadphaseProxy* proxy) const {
    // Both tests must pass: the proxy's group must meet this mask, and this group must meet the
    // proxy's mask.
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0 &&
           (m_collisionFilterGroup & proxy->m_collisionFilterMask) != 0;
}

btScalar ARCollisionCallback::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                              const btCollisionObjectWrapper* b, int, int) {
    // Each call carries a single manifold point, so both lists passed on hold one point.
    on_collision(a->getCollisionObject(), b->getCollisionObject(), {point.m_positionWorldOnA},
                 {point.m_positionWorldOnB});
    return 0;
}

void ARCollisionListenerForLua::on_collision(const btCollisionObject* a, const btCollisionObject* b,
                                             const std::vector<btVector3>& points_a,
                                             const std::vector<btVector3>& points_b) {
    // -1 marks a listener with no handler, and such a listener returns before any conversion.
    if (_handler_id == -1) return;
    WorldHost* host = get_world_host();
    const ArrayData list_a = vec3_list(points_a);
    const ArrayData list_b = vec3_list(points_b);
    const std::string name_a = bullet_object_name(a);
    const std::string name_b = bullet_object_name(b);
    // The shorter list decides the count; through addSingleResult both lists have one point, so
    // the count is 1.
    const int count = static_cast<int>(std::min(points_a.size(), points_b.size()));
    // Without a world host the pair is dropped.
    if (!host) return;
    // The handler always sees its own body first; a pair whose second body carries the
    // listener's name is turned round.
    if (_name == name_b) {
        host->invoke_collision_handler(_handler_id, name_b, name_a, list_b, list_a, count);
    } else {
        host->invoke_collision_handler(_handler_id, name_a, name_b, list_a, list_b, count);
    }
}

}  // namespace ae

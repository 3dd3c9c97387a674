// Contact listeners of physics bodies. The world's contact test hands a listener the contact
// points of every touching pair its body is in; Bullet's own contact query reaches it one point at
// a time through the result callback it derives from. Only physics sources include this header:
// it brings Bullet's collision world with it.
#pragma once

#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace ae {

class ARCollisionCallback : public btCollisionWorld::ContactResultCallback {
public:
    ARCollisionCallback();
    ~ARCollisionCallback() override = default;

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    // One point at a time: both lists hold one entry.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int part_a, int index_a,
                             const btCollisionObjectWrapper* b, int part_b, int index_b) override;

    // Points in world coordinates, in manifold order.
    virtual void on_collision(const btCollisionObject* a, const btCollisionObject* b,
                              const std::vector<btVector3>& points_a, const std::vector<btVector3>& points_b) = 0;
    // Whether reports are wanted at all; the contact test is not run otherwise.
    virtual bool is_active() const = 0;
};

// Calls a kept script function as handler(name, other_name, points, other_points, count), the
// listener's own body first.
class ARCollisionListenerForLua : public ARCollisionCallback {
public:
    ARCollisionListenerForLua() = default;
    explicit ARCollisionListenerForLua(int handler_id) : _handler_id(handler_id) {}
    ARCollisionListenerForLua(const std::string& name, int handler_id) : _name(name), _handler_id(handler_id) {}

    void on_collision(const btCollisionObject* a, const btCollisionObject* b, const std::vector<btVector3>& points_a,
                      const std::vector<btVector3>& points_b) override;
    bool is_active() const override { return _handler_id >= 0; }

    const std::string& get_name() const { return _name; }
    int get_handler_id() const { return _handler_id; }

private:
    std::string _name;
    int _handler_id = -1;
};

// The body name a physics Bullet object carries as its user pointer; empty when it carries none.
std::string bullet_object_name(const btCollisionObject* object);

}  // namespace ae

// The world's soft-body solver: Bullet's own, then every pinned node set on its anchor's point.
// The anchors' reaction on their rigid bodies stays Bullet's, so a pinned body still hangs from
// the cloth; only the node's position (and with it the links' pull on it) is decided by the pin.
#pragma once

#include <BulletSoftBody/btDefaultSoftBodySolver.h>

namespace ae {

class ARSoftBodySolver : public btDefaultSoftBodySolver {
public:
    void optimize(btAlignedObjectArray<btSoftBody*>& soft_bodies, bool force_update) override;
    void solveConstraints(btScalar solver_dt) override;

private:
    btAlignedObjectArray<btSoftBody*> _bodies;
};

}  // namespace ae

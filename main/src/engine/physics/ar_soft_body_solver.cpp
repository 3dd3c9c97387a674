#include "engine/physics/ar_soft_body_solver.h"

#include <BulletSoftBody/btSoftBody.h>

#include "engine/physics/soft_body_pins.h"

namespace ae {

void ARSoftBodySolver::optimize(btAlignedObjectArray<btSoftBody*>& soft_bodies, bool force_update) {
    btDefaultSoftBodySolver::optimize(soft_bodies, force_update);
    // The base keeps its list private; the world hands the same one to every call of a step.
    _bodies.copyFromArray(soft_bodies);
}

void ARSoftBodySolver::solveConstraints(btScalar solver_dt) {
    btDefaultSoftBodySolver::solveConstraints(solver_dt);
    for (int i = 0; i < _bodies.size(); ++i) {
        btSoftBody* body = _bodies[i];
        const SoftBodyPins* pins = SoftBodyPins::of(*body);
        if (pins && body->isActive()) place_pinned_nodes(*body, *pins);
    }
}

}  // namespace ae

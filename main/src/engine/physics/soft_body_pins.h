// Anchors that pin soft-body nodes. Bullet's soft body knows only anchors that pull a node towards
// a point of a rigid body with a finite hardness, so a cloth hung from a moving body lags behind
// it. A pinned node is instead kept exactly on its anchor's point: the flags live here, beside
// Bullet, and the world's soft-body solver (ARSoftBodySolver) places the nodes after each solve.
#pragma once

#include <cstdint>
#include <vector>

class btRigidBody;
class btSoftBody;
class btVector3;

namespace ae {

// One byte a node, reached from the soft body through its user tag.
struct SoftBodyPins {
    std::vector<uint8_t> pinned;

    bool any() const;
    // Attaches (or forgets) the pin state of `body`: its tag points here.
    void attach(btSoftBody& body);
    static SoftBodyPins* of(const btSoftBody& body);
};

// Bullet's anchor with the node's pinned flag set to `pinned`; the caller checks the node index.
void append_pinned_anchor(btSoftBody& body, SoftBodyPins& pins, int node, btRigidBody* other,
                          const btVector3& local_pivot, bool pinned, bool disable_collision, float influence);
// Every anchor of `node` removed (the last moved into each freed place); when one was, the node
// is no longer attached nor pinned. Bullet's own removeAnchor drops deformable anchors only.
int remove_node_anchors(btSoftBody& body, SoftBodyPins& pins, int node);
// Every anchor held by `other` removed, as remove_node_anchors does for a node: a rigid body about
// to be freed must leave no anchor pointing at it.
void remove_anchors_to(btSoftBody& body, const btRigidBody* other);
// Pinned nodes onto their anchors' world points, moving with the anchors' bodies.
void place_pinned_nodes(btSoftBody& body, const SoftBodyPins& pins);

}  // namespace ae

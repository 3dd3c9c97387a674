/*
 * Keeps a pinned flag for each node beside a Bullet soft body, reached through the body's m_tag,
 * and updates it as anchors are added and removed. An anchor is removed by moving the last one
 * into its place, so the loops do not advance after a removal. A node's attachment and pin flag
 * are cleared only once no anchor holds it. place_pinned_nodes then sets each pinned node exactly
 * on its anchor's world point.
 */
#include "engine/physics/soft_body_pins.h"

#include <algorithm>

#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

namespace ae {

bool SoftBodyPins::any() const {
    return std::any_of(pinned.begin(), pinned.end(), [](uint8_t flag) { return flag != 0; });
}

void SoftBodyPins::attach(btSoftBody& body) { body.m_tag = this; }

// The cast assumes the tag was set by attach.
SoftBodyPins* SoftBodyPins::of(const btSoftBody& body) { return static_cast<SoftBodyPins*>(body.m_tag); }

void append_pinned_anchor(btSoftBody& body, SoftBodyPins& pins, int node, btRigidBody* other,
                          const btVector3& local_pivot, bool pinned, bool disable_collision, float influence) {
    body.appendAnchor(node, other, local_pivot, disable_collision, influence);
    // The flags grow with zeros to the current node count, since the body may hold more nodes than
    // flags recorded so far; the caller has already checked that node is below that count.
    if (pins.pinned.size() < static_cast<size_t>(body.m_nodes.size())) pins.pinned.resize(body.m_nodes.size(), 0);
    pins.pinned[node] = pinned ? 1 : 0;
}

int remove_node_anchors(btSoftBody& body, SoftBodyPins& pins, int node) {
    btSoftBody::Node* target = &body.m_nodes[node];
    int removed = 0;
    for (int i = 0; i < body.m_anchors.size();) {
        if (body.m_anchors[i].m_node != target) {
            ++i;
            continue;
        }
        // i stays put because the anchor moved in from the end must be tested too. Example:
        // anchors [n, x, n] for node n become [n, x], then [x], and 2 are removed.
        body.m_anchors[i] = body.m_anchors[body.m_anchors.size() - 1];
        body.m_anchors.pop_back();
        ++removed;
    }
    if (removed > 0) {
        target->m_battach = 0;
        if (static_cast<size_t>(node) < pins.pinned.size()) pins.pinned[node] = 0;
    }
    return removed;
}

void remove_anchors_to(btSoftBody& body, const btRigidBody* other) {
    SoftBodyPins* pins = SoftBodyPins::of(body);
    for (int i = 0; i < body.m_anchors.size();) {
        if (body.m_anchors[i].m_body != other) {
            ++i;
            continue;
        }
        btSoftBody::Node* node = body.m_anchors[i].m_node;
        body.m_anchors[i] = body.m_anchors[body.m_anchors.size() - 1];
        body.m_anchors.pop_back();
        bool held = false;
        // The node may still hang from another anchor; it then keeps its attachment and its pin
        // flag.
        for (int k = 0; k < body.m_anchors.size() && !held; ++k) held = body.m_anchors[k].m_node == node;
        if (held) continue;
        node->m_battach = 0;
        // The node's index is its offset in the contiguous node array.
        const size_t index = static_cast<size_t>(node - &body.m_nodes[0]);
        // pins is null when the body's tag holds no SoftBodyPins.
        if (pins && index < pins->pinned.size()) pins->pinned[index] = 0;
    }
}

void place_pinned_nodes(btSoftBody& body, const SoftBodyPins& pins) {
    // A node beyond either size counts as unpinned.
    const size_t count = std::min(pins.pinned.size(), static_cast<size_t>(body.m_nodes.size()));
    for (int i = 0; i < body.m_anchors.size(); ++i) {
        const btSoftBody::Anchor& anchor = body.m_anchors[i];
        const size_t node = static_cast<size_t>(anchor.m_node - &body.m_nodes[0]);
        if (node >= count || !pins.pinned[node]) continue;
        const btTransform& transform = anchor.m_body->getWorldTransform();
        btSoftBody::Node& n = *anchor.m_node;
        n.m_x = transform * anchor.m_local;
        // The node moves with its body's point, so the next prediction starts from there.
        n.m_v = anchor.m_body->getVelocityInLocalPoint(transform.getBasis() * anchor.m_local);
    }
}

}  // namespace ae

// The soft-body side of ARPhysicsBody: building a Bullet soft body from the shape's triangle lists
// or skeleton, its two attribute groups, node forces, anchors and the hand-over to the renderer.
#include <cmath>
#include <cstring>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/utils/fnv_hash.h"
#include "engine/log/log.h"
#include "engine/physics/ar_physics_body.h"
#include "engine/physics/ar_soft_body_render_handler.h"
#include "engine/physics/physics_values.h"

namespace ae {

namespace {

btVector3 to_bt(const ARVec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

// One "softbody_attribute" key: a float or an int field of the soft body's configuration.
struct SoftConfigKey {
    const char* name;
    // Exactly one of real and integer is set, and the one that is set decides whether the value is
    // read as a float or an int.
    btScalar btSoftBody::Config::*real;
    int btSoftBody::Config::*integer;
    // Iteration counts bound a loop of every step.
    bool iterations;
};

// Scanned in order by name. The names must match the float and int lists in declare_properties.
const SoftConfigKey k_soft_config_keys[] = {
    {"kVCF", &btSoftBody::Config::kVCF, nullptr, false},
    {"kDP", &btSoftBody::Config::kDP, nullptr, false},
    {"kDG", &btSoftBody::Config::kDG, nullptr, false},
    {"kLF", &btSoftBody::Config::kLF, nullptr, false},
    {"kPR", &btSoftBody::Config::kPR, nullptr, false},
    {"kVC", &btSoftBody::Config::kVC, nullptr, false},
    {"kDF", &btSoftBody::Config::kDF, nullptr, false},
    {"kMT", &btSoftBody::Config::kMT, nullptr, false},
    {"kCHR", &btSoftBody::Config::kCHR, nullptr, false},
    {"kKHR", &btSoftBody::Config::kKHR, nullptr, false},
    {"kSHR", &btSoftBody::Config::kSHR, nullptr, false},
    {"kAHR", &btSoftBody::Config::kAHR, nullptr, false},
    {"kSRHR_CL", &btSoftBody::Config::kSRHR_CL, nullptr, false},
    {"kSKHR_CL", &btSoftBody::Config::kSKHR_CL, nullptr, false},
    {"kSSHR_CL", &btSoftBody::Config::kSSHR_CL, nullptr, false},
    {"kSR_SPLT_CL", &btSoftBody::Config::kSR_SPLT_CL, nullptr, false},
    {"kSK_SPLT_CL", &btSoftBody::Config::kSK_SPLT_CL, nullptr, false},
    {"kSS_SPLT_CL", &btSoftBody::Config::kSS_SPLT_CL, nullptr, false},
    {"viterations", nullptr, &btSoftBody::Config::viterations, true},
    {"piterations", nullptr, &btSoftBody::Config::piterations, true},
    {"diterations", nullptr, &btSoftBody::Config::diterations, true},
    {"citerations", nullptr, &btSoftBody::Config::citerations, true},
    {"collisions", nullptr, &btSoftBody::Config::collisions, false},
};

// (volume, frame) of a "pose" value; every other value, negative ones too, means both.
void set_pose_from(btSoftBody& body, int value) {
    // 0 gives (false,false), 1 gives (true,false), 2 gives (false,true), and 3 or -1 give
    // (true,true).
    body.setPose(value != 0 && value != 2, value != 0 && value != 1);
}

// The node positions of a skeleton: rest positions carried by the shape's local transform.
std::vector<btVector3> skeleton_nodes(const PhysicsSkeleton& skeleton, const glm::mat4& local_transform, int count) {
    std::vector<btVector3> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        // count must not exceed rest_positions.size(); the caller passes the smaller of the two.
        const glm::vec4 p = local_transform * skeleton.rest_positions[i];
        nodes.emplace_back(p.x, p.y, p.z);
    }
    return nodes;
}

// The first c x c nodes as a grid of rows of c, each cell split into two faces along a diagonal
// that alternates like a chequerboard.
void link_areal_grid(btSoftBody& body, int count) {
    // c is the floor of sqrt(count): 10 nodes give c = 3, so node 9 gets no link or face.
    const int c = static_cast<int>(std::sqrt(static_cast<double>(count)));
    // k is the column and r is the row; node k of row r is r*c+k.
    auto idx = [c](int k, int r) { return r * c + k; };
    for (int r = 0; r < c; ++r) {
        for (int k = 0; k < c; ++k) {
            const bool right = k + 1 < c;
            const bool down = r + 1 < c;
            if (right) body.appendLink(idx(k, r), idx(k + 1, r));
            if (down) body.appendLink(idx(k, r), idx(k, r + 1));
            // Links go right and down from each node, and cells exist only where both do, which
            // gives (c-1)^2 cells.
            if (!right || !down) continue;
            // Example with c = 3: cell (0,0) is even and gets faces (3,0,1) and (3,1,4) with
            // diagonal link 1-3. Cell (1,0) is odd and gets diagonal link 1-5.
            if ((k + r) % 2 == 1) {
                body.appendFace(idx(k, r), idx(k + 1, r), idx(k + 1, r + 1));
                body.appendFace(idx(k, r), idx(k + 1, r + 1), idx(k, r + 1));
                body.appendLink(idx(k, r), idx(k + 1, r + 1));
            } else {
                body.appendFace(idx(k, r + 1), idx(k, r), idx(k + 1, r));
                body.appendFace(idx(k, r + 1), idx(k + 1, r), idx(k + 1, r + 1));
                body.appendLink(idx(k + 1, r), idx(k, r + 1));
            }
        }
    }
}

}  // namespace

// Takes long long so a large size is checked as it is; 0 and 4097 are both refused.
bool ARPhysicsBody::_accept_soft_node_count(long long count) {
    if (count > 0 && count <= k_max_soft_nodes) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] soft body of %s refused: %lld nodes, 1..%d allowed\n",
           get_name().c_str(), count, k_max_soft_nodes);
    return false;
}

void ARPhysicsBody::_create_soft_body(btSoftBodyWorldInfo* info) {
    if (!info) return;
    btSoftBody* soft = nullptr;
    if (is_mesh()) {
        const std::vector<float>& vertices = get_soft_vertices();
        const std::vector<int>& indices = get_soft_indices();
        // Three floats per vertex; a partial vertex at the end is dropped by the integer division.
        if (!_accept_soft_node_count(static_cast<long long>(vertices.size() / 3))) {
            set_state(NONE);
            return;
        }
        // Bullet makes a node for every index up to the largest: without a triangle, no body.
        if (indices.size() < 3) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] soft body of %s refused: no triangles\n", get_name().c_str());
            set_state(NONE);
            return;
        }
        // indices.size()/3 triangles, so leftover indices are ignored. The last argument is
        // Bullet's randomizeConstraints.
        soft = btSoftBodyHelpers::CreateFromTriMesh(*info, vertices.data(), indices.data(),
                                                    static_cast<int>(indices.size() / 3), true);
        btSoftBody::Material* material = soft->appendMaterial();
        soft->generateBendingConstraints(2, material);
        // true spreads the total mass over the nodes by face area.
        soft->setTotalMass(get_mass(), true);
        soft->setPose(true, true);
    } else if (is_linear_skeleton() || is_areal_skeleton()) {
        const PhysicsSkeleton& bones = skeleton();
        // The smaller of joint_count and the stored rest positions, so skeleton_nodes never reads
        // past the list.
        const int count = std::min<int>(bones.joint_count, static_cast<int>(bones.rest_positions.size()));
        if (!_accept_soft_node_count(count)) {
            set_state(NONE);
            return;
        }
        const std::vector<btVector3> nodes = skeleton_nodes(bones, get_local_transform(), count);
        // Every node starts at mass 1.
        const std::vector<btScalar> masses(count, 1.0f);
        soft = new btSoftBody(info, count, nodes.data(), masses.data());
        if (is_linear_skeleton()) {
            for (int i = 1; i < count; ++i) soft->appendLink(i - 1, i);
            // Linear skeletons share out the body's mass (false: not by face area); areal ones
            // keep 1 per node.
            soft->setTotalMass(get_mass(), false);
        } else {
            link_areal_grid(*soft, count);
        }
    } else {
        // Neither a mesh nor a skeleton: no body is made and the state is left as it was.
        return;
    }
    soft->setUserPointer(new std::string(get_name()));
    // One flag per node, all starting unpinned.
    _pins.pinned.assign(soft->m_nodes.size(), 0);
    _pins.attach(*soft);
    set_soft_body(soft);
    set_state(BODY_CREATED);
}

void ARPhysicsBody::set_softbody_attribute(const std::string& name, const void* value) {
    btSoftBody* soft = get_soft_body();
    // Without a soft body every key is ignored, current_node_index included.
    if (!soft) return;
    const std::string key = "softbody_attribute/" + name;
    if (name == "pose") {
        set_pose_from(*soft, *static_cast<const int*>(value));
        return;
    }
    if (name == "current_node_index") {
        const int index = *static_cast<const int*>(value);
        // Only the upper bound is checked. A negative index is stored, and set_softnode_attribute
        // ignores it.
        if (index >= soft->m_nodes.size()) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s %d refused: the body has %d nodes\n", key.c_str(), index,
                   soft->m_nodes.size());
            return;
        }
        _current_node_index = index;
        return;
    }
    // Unknown names fall through the loop and are ignored.
    for (const SoftConfigKey& entry : k_soft_config_keys) {
        if (name != entry.name) continue;
        if (entry.real) {
            const float v = *static_cast<const float*>(value);
            if (accept_finite(v, key.c_str())) soft->m_cfg.*entry.real = v;
            return;
        }
        const int v = *static_cast<const int*>(value);
        // The iteration counts must lie in 0..100, so 150 is refused. collisions is an int too but
        // takes any value.
        if (entry.iterations && (v < 0 || v > k_max_soft_iterations)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s %d refused: outside 0..%d\n", key.c_str(), v,
                   k_max_soft_iterations);
            return;
        }
        soft->m_cfg.*entry.integer = v;
        return;
    }
}

void ARPhysicsBody::set_softnode_attribute(const std::string& name, const void* value) {
    btSoftBody* soft = get_soft_body();
    // -1 means no node has been chosen.
    if (!soft || _current_node_index < 0) return;
    // The node count may have changed under an index set for an earlier soft body.
    if (!_is_soft_node(_current_node_index, "softnode_attribute")) return;
    const std::string key = "softnode_attribute/" + name;
    btSoftBody::Node& node = soft->m_nodes[_current_node_index];
    if (name == "mass") {
        const float mass = *static_cast<const float*>(value);
        if (accept_finite(mass, key.c_str())) soft->setMass(_current_node_index, mass);
        return;
    }
    const ARVec3& v = *static_cast<const ARVec3*>(value);
    if (!accept_finite(v, key.c_str())) return;
    if (name == "velocity") {
        // Only nodes with a positive inverse mass take a velocity; a node of inverse mass 0 keeps
        // its own.
        if (node.m_im > 0) node.m_v = to_bt(v);
    } else if (name == "delta_velocity") {
        soft->addVelocity(to_bt(v), _current_node_index);
    } else if (name == "force") {
        // Forces are only stored here; apply_soft_node_forces hands them to Bullet each pre-step.
        _node_forces[_current_node_index] = v;
    } else if (name == "delta_force") {
        // Adds to the stored force of this node, creating the entry if there is none.
        ARVec3& pending = _node_forces[_current_node_index];
        pending = pending + v;
    }
}

void ARPhysicsBody::apply_soft_node_forces() {
    btSoftBody* soft = get_soft_body();
    if (!soft || get_state() != IN_WORLD) return;
    // Each stored force overwrites the node's accumulator instead of adding to it, on every
    // pre-step until the forces are cleared.
    for (const auto& [index, force] : _node_forces) {
        // Entries set for an earlier, larger body are skipped.
        if (index >= soft->m_nodes.size()) continue;
        btSoftBody::Node& node = soft->m_nodes[index];
        if (node.m_im > 0) node.m_f = to_bt(force);
    }
}

void ARPhysicsBody::update_soft_render(ARSoftBodyRenderHandler* handler, const glm::mat4& entity_world) {
    btSoftBody* soft = get_soft_body();
    if (!handler || !soft) return;
    // Positions are Bullet's world coordinates; entity_world goes to the handler beside them.
    const int count = soft->m_nodes.size();
    handler->resize_nodes(count);
    handler->set_world_matrix(entity_world);
    for (int i = 0; i < count; ++i) {
        handler->set_node_position(i, to_glm(soft->m_nodes[i].m_x));
        handler->set_node_normal(i, to_glm(soft->m_nodes[i].m_n));
    }
    handler->update();
}

bool ARPhysicsBody::_is_soft_node(int node, const char* what) const {
    btSoftBody* soft = get_soft_body();
    // Negative nodes, nodes past the end, and a missing soft body all fail with one log line.
    if (soft && node >= 0 && node < soft->m_nodes.size()) return true;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] %s of %s refused: node %d is not in the body\n", what,
           get_name().c_str(), node);
    return false;
}

void ARPhysicsBody::append_anchor(int node, ARPhysicsBody* other, const ARVec3& local_pivot, bool pinned,
                                  bool disable_collision, float influence) {
    btSoftBody* soft = get_soft_body();
    if (!soft) return;
    if (!_is_soft_node(node, "anchor")) return;
    btRigidBody* rigid = other ? other->get_rigid_body() : nullptr;
    if (!rigid) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] anchor of %s refused: the other body has no rigid body\n",
               get_name().c_str());
        return;
    }
    // Only the rigid body's own world lets go of the anchors to it when it goes, and it walks its own
    // soft bodies only.
    const std::shared_ptr<ARPhysicsWorld> world = get_world();
    // The other body must be in this body's own world.
    if (!world || other->get_world() != world) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "[physics] anchor of %s refused: %s is not in its world\n",
               get_name().c_str(), other->get_name().c_str());
        return;
    }
    // A pivot or influence that is not finite is refused before anything is attached.
    if (!accept_finite(local_pivot, "anchor pivot") || !accept_finite(influence, "anchor influence")) return;
    append_pinned_anchor(*soft, _pins, node, rigid, to_bt(local_pivot), pinned, disable_collision, influence);
}

void ARPhysicsBody::remove_anchor(int node) {
    btSoftBody* soft = get_soft_body();
    if (!soft || !_is_soft_node(node, "anchor removal")) return;
    remove_node_anchors(*soft, _pins, node);
}

bool ARPhysicsBody::is_node_pinned(int node) const {
    // Out-of-range or negative nodes read as not pinned, without a log line.
    return node >= 0 && static_cast<size_t>(node) < _pins.pinned.size() && _pins.pinned[node] != 0;
}

}  // namespace ae

// Bullet's debug drawer of a physics world: while Bullet draws what it sees, every single-colour
// segment is collected; `flush` then uploads them into one line mesh and queues it once for the
// frame. Everything Bullet draws (boxes, spheres, arcs, frames) ends in the single-colour
// drawLine; contact points, texts, warnings and two-colour segments are not drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <LinearMath/btIDebugDraw.h>

namespace ae {

class NyxaMaterial;
struct NyxaMesh;

class ARPhysicsWorldDebugDrawer : public btIDebugDraw {
public:
    // Position, then colour with alpha 1: the engine's vertex type 5.
    struct LineVertex {
        float x, y, z;
        float r, g, b, a;
    };
    static_assert(sizeof(LineVertex) == 28, "the line mesh is laid out as 28-byte vertices");

    ARPhysicsWorldDebugDrawer();
    ~ARPhysicsWorldDebugDrawer() override;
    ARPhysicsWorldDebugDrawer(const ARPhysicsWorldDebugDrawer&) = delete;
    ARPhysicsWorldDebugDrawer& operator=(const ARPhysicsWorldDebugDrawer&) = delete;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawLine(const btVector3&, const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { _debug_mode = mode; }
    int getDebugMode() const override { return _debug_mode; }
    void clearLines() override {}
    void flushLines() override {}

    // Uploads the segments collected since the last flush into the mesh and queues one draw of it
    // in the frame's render queue; then starts the next frame's collection, keeping the storage.
    // A frame without segments queues nothing.
    void flush();

    const std::vector<LineVertex>& get_vertices() const { return _vertices; }
    const std::vector<uint32_t>& get_indices() const { return _indices; }
    const std::shared_ptr<NyxaMesh>& get_mesh() const { return _mesh; }
    const std::shared_ptr<NyxaMaterial>& get_material() const { return _material; }

private:
    int _debug_mode = 0;
    std::vector<LineVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::shared_ptr<NyxaMesh> _mesh;
    std::shared_ptr<NyxaMaterial> _material;
};

}  // namespace ae

// The small enumerations that the physics component, its body and the scripts share. The numbers
// are what scripts and the component's name tables hand around, so they are fixed.
#pragma once

namespace ae {

enum PhysicsType : int {
    DYNAMIC = 0,
    KINEMATIC = 1,
    STATIC = 2,
    DYNAMIC_SOFT = 3,
};

enum ShapeKind : int {
    BOX = 0,
    SPHERE = 1,
    CAPSULE_X = 2,
    CAPSULE_Y = 3,
    CAPSULE_Z = 4,
    CYLINDER_X = 5,
    CYLINDER_Y = 6,
    CYLINDER_Z = 7,
    CONE_X = 8,
    CONE_Y = 9,
    CONE_Z = 10,
    CONVEX_HULL = 11,
    MESH = 12,
    LINEAR_SKELETON = 13,
    AREAL_SKELETON = 14,
};

// The life of a body, kept in its shape: each state includes everything the ones before it made.
enum PhysicsBodyState : int {
    NONE = 0,
    // A shape build is under way, or failed and left the body without a shape.
    BUILDING = 1,
    SHAPE_READY = 2,
    BODY_CREATED = 3,
    IN_WORLD = 4,
};

}  // namespace ae

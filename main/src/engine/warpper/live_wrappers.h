// Script objects (nodes, cameras, scenes, materials, entities, components, input objects) die while
// scripts and Java still hold their addresses: a node goes with its owner, a material handle with
// its node. Every such object enters itself here while it lives, so that a binding or a native
// handle is checked against this table before it is used, and a stale address (or one now holding
// another kind) is refused.
#pragma once

namespace ae {

enum class WrapperKind : int {
    Node = 0,
    Camera = 1,
    Scene = 2,
    Material = 3,
    // Physics worlds and bodies enter through the watcher that physics_wrapper_install.cpp installs.
    PhysicsWorld = 4,
    PhysicsBody = 5,
    // The scene's input controller and its parts enter through input_wrapper_install.cpp.
    InputController = 20,
    TouchController = 21,
    GestureController = 22,
    RayCaster = 23,
    Joystick = 24,
    // Entities and components enter through the watcher that world_object_wrapper_install.cpp
    // installs.
    Entity = 6,
    Component = 7,
    // Sessions go with their controller, a node's controllers with their node.
    MediaSession = 8,
    AnimationSession = 9,
    MediaController = 10,
    AnimationController = 11,
};

// Constructors enter, destructors leave; entering again changes the kind (a camera is a node
// first while it is being built).
void enter_live_wrapper(const void* address, WrapperKind kind);
void leave_live_wrapper(const void* address);
// True while an object of that kind lives at the address. A camera passes as a node too.
bool is_live_wrapper(const void* address, WrapperKind kind);
int live_wrapper_count();

}  // namespace ae

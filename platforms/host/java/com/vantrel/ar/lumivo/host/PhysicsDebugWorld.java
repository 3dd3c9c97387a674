package com.vantrel.ar.lumivo.host;

/**
 * The world of the physics_debug case ({@code examples/cases/physics_debug}): a physics world with
 * gravity, a static ground slab whose top lies in the plane y = 0, a dynamic box standing on it at
 * the origin, and a perspective camera above, drawn only as the physics world's debug lines. Until
 * the case can script its own physics the host builds the world with one native, on the render
 * thread, once the case has loaded. The values are public so that a check can find where the
 * bodies' edges land in a frame.
 */
public final class PhysicsDebugWorld {
    /** Edge of the box, which stands on the ground at the origin. */
    public static final float BOX_EDGE = 200f;
    /** Side of the ground slab, centred on the origin. */
    public static final float GROUND_SIDE = 800f;
    /** Thickness of the ground slab below y = 0. */
    public static final float GROUND_THICKNESS = 20f;
    /** Gravity, downwards. */
    public static final float GRAVITY = 9.8f;
    /** The camera: eye (looking at the origin, up +y), vertical field of view in degrees, near, far. */
    public static final float[] CAMERA = {0f, 600f, 800f, 60f, 10f, 5000f};
    /** Bullet's wireframe debug mode. */
    public static final int WIREFRAME = 1;

    private PhysicsDebugWorld() {}

    /**
     * Fills the current scene of the loaded case, with the world's debug lines in {@code mode} (0
     * draws none). Runs on the render thread; false when the case has no scene to fill.
     */
    public static boolean build(int mode) {
        return nativeBuild(new float[] {BOX_EDGE, GROUND_SIDE, GROUND_THICKNESS, GRAVITY}, CAMERA, mode);
    }

    private static native boolean nativeBuild(float[] scene, float[] camera, int mode);
}

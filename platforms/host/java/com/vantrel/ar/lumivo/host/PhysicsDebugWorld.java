package com.vantrel.ar.lumivo.host;

import java.io.File;
import java.io.IOException;

/**
 * The world of the physics_debug case ({@code examples/cases/physics_debug}), which its script
 * builds once the case has loaded: a physics world with gravity, a static ground slab whose top
 * lies in the plane y = 0, a dynamic box standing on it at the origin, and a perspective camera
 * above (from the scene file), drawn only as the physics world's debug lines. The values here are
 * the case's, public so that a check can find where the bodies' edges land in a frame.
 */
public final class PhysicsDebugWorld {
    /** Edge of the box, which stands on the ground at the origin. */
    public static final float BOX_EDGE = 200f;
    /** Side of the ground slab, centred on the origin. */
    public static final float GROUND_SIDE = 800f;
    /** Thickness of the ground slab below y = 0. */
    public static final float GROUND_THICKNESS = 20f;
    /** The camera: eye (looking at the origin, up +y), vertical field of view in degrees, near, far. */
    public static final float[] CAMERA = {0f, 600f, 800f, 60f, 10f, 5000f};
    /** Bullet's wireframe debug mode, the one the case's script draws its lines in. */
    public static final int WIREFRAME = 1;

    /** How the case's script sets the lines' mode. */
    private static final String SETS_MODE = "set_debug_draw_mode(" + WIREFRAME + ")";

    private PhysicsDebugWorld() {}

    /**
     * A copy of the case in a temporary folder (removed when the program ends) whose script draws
     * the lines in Bullet's debug mode {@code mode} (0 draws none).
     */
    public static File withDebugMode(File caseFolder, int mode) throws IOException {
        return CaseCopy.withReplaced(caseFolder, "default.lua", SETS_MODE, "set_debug_draw_mode(" + mode + ")");
    }
}

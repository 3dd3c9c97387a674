package com.vantrel.ar.lumivo.host;

/**
 * The world of the cube case ({@code examples/cases/cube}): a grey cube standing on a ground square,
 * a slanted directional light casting the cube's shadow towards the camera, an ambient light and a
 * perspective camera above. Until the case carries its own scene description the host builds the
 * world with one native, on the render thread, once the case has loaded. The values are public so
 * that a check can find where the cube, its shadow and the lit ground land in a frame.
 */
public final class CubeWorld {
    /** Edge of the cube, which stands on the ground at the origin. */
    public static final float CUBE_EDGE = 200f;
    /** Side of the ground square in the plane y = 0, centred on the origin. */
    public static final float GROUND_SIDE = 800f;
    /** The camera: eye (looking at the origin, up +y), vertical field of view in degrees, near, far. */
    public static final float[] CAMERA = {0f, 600f, 800f, 60f, 10f, 5000f};
    /** Where the directional light shines: down, towards +x and a little towards the camera. */
    public static final float[] LIGHT_DIRECTION = {1f, -2f, 0.5f};

    private CubeWorld() {}

    /**
     * Fills the current scene of the loaded case; {@code cubeCasts} false builds the cube without
     * a shadow. Runs on the render thread; false when the case has no scene to fill.
     */
    public static boolean build(boolean cubeCasts) {
        return nativeBuild(new float[] {CUBE_EDGE, GROUND_SIDE}, CAMERA, LIGHT_DIRECTION, cubeCasts);
    }

    private static native boolean nativeBuild(float[] scene, float[] camera, float[] light, boolean cubeCasts);
}

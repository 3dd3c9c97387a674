package com.vantrel.ar.lumivo.host;

import java.io.File;
import java.io.IOException;

/**
 * The world of the cube case ({@code examples/cases/cube}), which its scene file describes: a grey
 * cube standing on a ground square (two glTF models), a slanted directional light casting the
 * cube's shadow towards the camera, an ambient light and a perspective camera above. The values
 * here are the scene file's, public so that a check can find where the cube, its shadow and the lit
 * ground land in a frame.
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

    /** How the scene file has the cube cast its shadow. */
    private static final String CUBE_CASTS = "\"allDropShadow\": 1";

    private CubeWorld() {}

    /**
     * A copy of the case in a temporary folder (removed when the program ends) whose cube casts no
     * shadow: its scene file with the cube's shadow setting turned off.
     */
    public static File withoutShadow(File caseFolder) throws IOException {
        return CaseCopy.withReplaced(caseFolder, "scene.json", CUBE_CASTS, "\"allDropShadow\": 0");
    }
}

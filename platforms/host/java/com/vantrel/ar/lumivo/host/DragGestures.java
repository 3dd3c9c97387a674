package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;
import com.vantrel.ar.lumivo.core.engine.LMVScriptEnvironment;
import java.util.HashMap;

/**
 * The platform's side of the drag case: before the case loads it maps scrolls to dragging along
 * the ground in the shared environment's "interactioninfo", and once the second frame is out it
 * plays what a finger does, as the platform's gesture recogniser reports it: a click on the cube,
 * a click on the ground, and a scroll that begins on the cube's centre and moves right in ten steps
 * of {@link #STEP} pixels. Each gesture ends with the clear the recogniser sends.
 */
final class DragGestures {
    static final String CASE = "drag";
    /** Pixels each move of the scroll goes right. */
    static final float STEP = 8f;
    static final int STEPS = 10;
    /** Pixels below the cube's centre where the ground is clicked. */
    static final float GROUND_BELOW = 150f;

    // Eye x, y, z and vertical field of view of the case's camera, looking at the origin; the
    // cube's centre.
    private static final double[] CAMERA = {0, 600, 600, 60};
    private static final double[] CUBE_CENTRE = {0, 50, 0};

    private static final int CLICK = 0;
    private static final int SCROLL = 4;
    private static final int CLEAR = 9;
    private static final int NO_SWIPE = -1;

    private static long sTime;

    private DragGestures() {}

    /** Scrolls drag the entity under the finger along the ground plane. */
    static void configure() {
        HashMap<String, Object> mapping = new HashMap<>();
        mapping.put("gesture_scroll", "interaction_plane_move");
        HashMap<String, Object> info = new HashMap<>();
        info.put("continuous_mapping", mapping);
        HashMap<String, Object> environment = new HashMap<>();
        environment.put("interactioninfo", info);
        LMVScriptEnvironment.nativeSetSharedEnvironment(environment);
        System.out.println("interaction configuration: " + environment);
    }

    static void play(int width, int height) {
        float[] cube = cubeOnScreen(width, height);
        System.out.printf("gestures: click on the cube at (%.1f, %.1f), click on the ground, scroll %d x %.0f px right%n",
                cube[0], cube[1], STEPS, STEP);
        gesture(CLICK, cube[0], cube[1], 0);
        gesture(CLEAR, cube[0], cube[1], 0);
        gesture(CLICK, cube[0], cube[1] + GROUND_BELOW, 0);
        gesture(CLEAR, cube[0], cube[1] + GROUND_BELOW, 0);
        gesture(SCROLL, cube[0], cube[1], 0);
        for (int i = 1; i <= STEPS; i++) {
            gesture(SCROLL, cube[0] + i * STEP, cube[1], STEP);
        }
        gesture(CLEAR, cube[0] + STEPS * STEP, cube[1], 0);
    }

    private static void gesture(int kind, float x, float y, float dx) {
        sTime += 16;
        LMVDataInteraction.onGestureUpdateNative(kind, sTime, 0, x, y, dx, 0f, -1, 0f, 0f, 0f, 0f, NO_SWIPE, 0f,
                false);
    }

    /** Pixel column and row (top first) of the cube's centre under the case's camera. */
    static float[] cubeOnScreen(int width, int height) {
        double[] pixel = CaseProjection.project(CAMERA, CUBE_CENTRE, width, height);
        return new float[] {(float) pixel[0], (float) pixel[1]};
    }
}

package com.vantrel.ar.lumivo.host;

import com.vantrel.ar.lumivo.core.engine.LMVDataInteraction;

/**
 * The platform's side of the tap_to_move case: raw taps (a touch's begin and end at one point), as
 * the platform's touch listener reports them. After the second frame a tap lands beside the box,
 * on the wall behind it, which takes no touches; after the third, a tap lands on the box's
 * projected centre, and the demo waits {@link #SETTLE_MS} ms before the next frame so that the
 * half-second move the tap starts has ended by then. Places are those of
 * examples/cases/tap_to_move/scene.json.
 */
public final class TapTouches {
    public static final String CASE = "tap_to_move";
    /** The frame count that shows both taps and the box at rest after its move. */
    public static final int FRAMES = 6;
    /** Frames (from 0) after which each tap goes. */
    public static final int TAP_BESIDE_AFTER = 1;
    public static final int TAP_BOX_AFTER = 2;
    /** Eye x, y, z and vertical field of view of the case's camera, looking at the origin. */
    public static final double[] CAMERA = {0, 0, 1000, 60};
    public static final double[] BOX_CENTRE = {-100, 0, 0};
    /** Where the tap moves the box: 200 units right. */
    public static final double[] MOVED_CENTRE = {100, 0, 0};
    /** Pixels right of the box's centre that the first tap lands, off the box (100 units wide). */
    public static final double BESIDE_PIXELS = 120;
    /** Longer than the move lasts. */
    static final long SETTLE_MS = 700;

    private static final int BEGIN = 0;
    private static final int END = 2;

    private static long sTime;

    private TapTouches() {}

    /** The step that follows the frame of that number (from 0). */
    static void afterFrame(int frame, int width, int height) {
        double[] box = CaseProjection.project(CAMERA, BOX_CENTRE, width, height);
        if (frame == TAP_BESIDE_AFTER) {
            tap(1, (float) (box[0] + BESIDE_PIXELS), (float) box[1], "beside the box");
        } else if (frame == TAP_BOX_AFTER) {
            tap(2, (float) box[0], (float) box[1], "on the box's centre");
            settle();
        }
    }

    private static void settle() {
        try {
            Thread.sleep(SETTLE_MS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void tap(int id, float x, float y, String what) {
        System.out.printf("tap %d at (%.1f, %.1f): %s%n", id, x, y, what);
        sTime += 16;
        LMVDataInteraction.onTouchUpdateNative(id, x, y, 0f, 0f, sTime, BEGIN, 1f);
        sTime += 16;
        LMVDataInteraction.onTouchUpdateNative(id, x, y, 0f, 0f, sTime, END, 1f);
    }
}

package com.vantrel.ar.lumivo.host;

import java.nio.ByteBuffer;

/**
 * The demo's synthetic face, in place of a camera and its face tracker: the image and its
 * landmarks of each frame come from one native face (in the host library that
 * {@code LMVRenderer.loadLibraries} loads), so that they always agree.
 */
public final class SyntheticFace {
    /** Landmarks of a face, each an x, y pair. */
    public static final int LANDMARKS = 190;

    private SyntheticFace() {}

    /**
     * Frame {@code frame} of a width x height demo: RGBA bytes into {@code rgba} (a direct buffer,
     * first row first) and the landmarks into {@code landmarks} (x, y pairs in image pixels, row r
     * at y = r). False, with nothing written, for a size out of range, a buffer too small or fewer
     * than 2 * {@link #LANDMARKS} floats.
     */
    public static native boolean nativeDrawDemoFrame(int width, int height, int frame, ByteBuffer rgba,
            float[] landmarks);

    /**
     * Gives the mock face record {@code record} (made from the landmarks of frame {@code frame} of a
     * width x height demo) the face id and head pose a tracker reports with them: the pose's
     * translation puts the nose tip on the plane z = 0 where the engine's default camera sees it,
     * y up. False, with nothing changed, for a size out of range or a record that is not a mock one.
     */
    public static native boolean nativePoseMockFace(long record, int width, int height, int frame);
}

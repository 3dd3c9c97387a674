package com.vantrel.ar.lumivo.tests;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.nio.ByteBuffer;

/** The demo's synthetic face as Java gets it: image and landmarks agree, frame after frame. */
public final class SyntheticFaceTest {
    private static final int WIDTH = 360;
    private static final int HEIGHT = 640;
    private static final int[] BROWS = {22, 84, 23, 24, 25, 85, 26, 27, 28, 29};
    private static final int[] OUTER_LIPS = {58, 116, 59, 117, 60, 118, 61, 119, 62, 120, 63, 121, 64, 122, 65, 123};

    private static int colourAt(ByteBuffer rgba, float[] landmarks, int point) {
        int x = (int) landmarks[2 * point];
        int y = (int) landmarks[2 * point + 1];
        return rgba.getInt((y * WIDTH + x) * 4);
    }

    /** The one colour under all the points, or -1 when they lie on different colours. */
    private static int sharedColour(ByteBuffer rgba, float[] landmarks, int[] points) {
        int colour = colourAt(rgba, landmarks, points[0]);
        for (int point : points) {
            if (colourAt(rgba, landmarks, point) != colour) {
                return -1;
            }
        }
        return colour;
    }

    public static void main(String[] args) {
        LMVRenderer.loadLibraries();
        ByteBuffer rgba = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);
        float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];

        float firstX = 0;
        for (int frame = 0; frame < 4; frame++) {
            Check.that(SyntheticFace.nativeDrawDemoFrame(WIDTH, HEIGHT, frame, rgba, landmarks), "frame " + frame);
            // Drawing and data agree wherever the face has drifted to: the brows' points on one
            // colour, the lips' on another.
            int brows = sharedColour(rgba, landmarks, BROWS);
            int lips = sharedColour(rgba, landmarks, OUTER_LIPS);
            Check.that(brows != -1 && lips != -1 && brows != lips, "brows and lips under their points, frame " + frame);
            Check.that(landmarks[2 * 24 + 1] < landmarks[2 * 6 + 1], "the brows above the chin, frame " + frame);
            if (frame == 0) {
                firstX = landmarks[2 * 57];
            } else {
                Check.that(landmarks[2 * 57] != firstX, "the face drifts by frame " + frame);
            }
        }

        Check.that(!SyntheticFace.nativeDrawDemoFrame(WIDTH, HEIGHT + 1, 0, rgba, landmarks), "a buffer too small");
        Check.that(!SyntheticFace.nativeDrawDemoFrame(WIDTH, HEIGHT, 0, rgba, new float[379]), "too few floats");
        Check.that(!SyntheticFace.nativeDrawDemoFrame(0, HEIGHT, 0, rgba, landmarks), "no width");
        Check.that(!SyntheticFace.nativeDrawDemoFrame(WIDTH, HEIGHT, 0, ByteBuffer.allocate(WIDTH * HEIGHT * 4),
                landmarks), "a buffer that is not direct");
        Check.finish("SyntheticFaceTest");
    }
}

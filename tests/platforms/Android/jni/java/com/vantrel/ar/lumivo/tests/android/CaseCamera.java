package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CaseProjection;

/**
 * Where world points land in a frame drawn by a case's camera: the view looking from the eye at the
 * origin, up +y, and the perspective of its vertical field of view over the frame's aspect.
 */
final class CaseCamera {
    private CaseCamera() {}

    /**
     * Pixel column and row (top first) of a world point; {@code camera} is eye x, y, z and the field
     * of view in degrees, as the host's world builders take it.
     */
    static double[] project(float[] camera, float[] p, int width, int height) {
        return CaseProjection.project(widen(camera), widen(p), width, height);
    }

    private static double[] widen(float[] values) {
        double[] out = new double[values.length];
        for (int i = 0; i < values.length; i++) out[i] = values[i];
        return out;
    }
}

package com.vantrel.ar.lumivo.host;

/**
 * Where world points land in a frame drawn by a case's camera: the view looking from the eye at the
 * origin, up +y, and the perspective of its vertical field of view over the frame's aspect. The
 * demo aims its gestures with it, the checks their probes.
 */
public final class CaseProjection {
    private CaseProjection() {}

    /**
     * Pixel column and row (top first) of a world point; {@code camera} is eye x, y, z and the field
     * of view in degrees.
     */
    public static double[] project(double[] camera, double[] p, int width, int height) {
        double[] eye = {camera[0], camera[1], camera[2]};
        double[] forward = normalize(new double[] {-eye[0], -eye[1], -eye[2]});
        double[] side = normalize(cross(forward, new double[] {0, 1, 0}));
        double[] up = cross(side, forward);
        double[] v = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        double depth = dot(v, forward);
        double f = Math.tan(Math.toRadians(camera[3]) / 2);
        double aspect = (double) width / height;
        double ndcX = dot(v, side) / (depth * f * aspect);
        double ndcY = dot(v, up) / (depth * f);
        return new double[] {(ndcX + 1) / 2 * width, (1 - ndcY) / 2 * height};
    }

    public static double dot(double[] a, double[] b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    public static double[] cross(double[] a, double[] b) {
        return new double[] {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }

    public static double[] normalize(double[] a) {
        double length = Math.sqrt(dot(a, a));
        return new double[] {a[0] / length, a[1] / length, a[2] / length};
    }
}

package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;

/**
 * Where a flat-coloured model shows in a frame, and where a box should show: the pixel rectangles
 * the animation checks compare.
 */
final class CaseSilhouette {
    private CaseSilhouette() {}

    /**
     * The pixel rectangle (left, top, right, bottom edges) of a box centred at {@code centre}, of
     * half extents (halfX, halfY, halfY before the turn), turned by {@code turn} about y, seen by
     * the camera (eye x, y, z and field of view).
     */
    static double[] projectedBox(float[] camera, BufferedImage image, float[] centre, float halfX, float halfY,
            double turn) {
        double[] box = {Double.MAX_VALUE, Double.MAX_VALUE, -Double.MAX_VALUE, -Double.MAX_VALUE};
        double c = Math.cos(turn);
        double s = Math.sin(turn);
        for (int corner = 0; corner < 8; corner++) {
            double x = (corner & 1) != 0 ? halfX : -halfX;
            double y = (corner & 2) != 0 ? halfY : -halfY;
            double z = (corner & 4) != 0 ? halfY : -halfY;
            float[] p = {(float) (centre[0] + c * x + s * z), (float) (centre[1] + y), (float) (centre[2] - s * x + c * z)};
            double[] pixel = CaseCamera.project(camera, p, image.getWidth(), image.getHeight());
            box[0] = Math.min(box[0], pixel[0]);
            box[1] = Math.min(box[1], pixel[1]);
            box[2] = Math.max(box[2], pixel[0]);
            box[3] = Math.max(box[3], pixel[1]);
        }
        return box;
    }

    /**
     * The rectangle of the pixels of {@code colour} (each channel within 60 levels), as pixel edges
     * (left, top, right, bottom); null when there is none.
     */
    static double[] of(BufferedImage image, int[] colour) {
        int left = Integer.MAX_VALUE;
        int top = Integer.MAX_VALUE;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < image.getHeight(); y++) {
            for (int x = 0; x < image.getWidth(); x++) {
                int rgb = image.getRGB(x, y);
                int[] p = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
                if (Math.abs(p[0] - colour[0]) > 60 || Math.abs(p[1] - colour[1]) > 60 || Math.abs(p[2] - colour[2]) > 60) {
                    continue;
                }
                left = Math.min(left, x);
                top = Math.min(top, y);
                right = Math.max(right, x + 1);
                bottom = Math.max(bottom, y + 1);
            }
        }
        return right < 0 ? null : new double[] {left, top, right, bottom};
    }
}

package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;

/**
 * The pixels of a frame within a tolerance of one colour, in every channel: their count and the
 * centroid of their centres, in the coordinates a projection gives (column and row, top first).
 */
final class ColourSilhouette {
    final long count;
    private final double sumX;
    private final double sumY;

    private ColourSilhouette(long count, double sumX, double sumY) {
        this.count = count;
        this.sumX = sumX;
        this.sumY = sumY;
    }

    static ColourSilhouette of(BufferedImage frame, int[] colour, int tolerance) {
        long count = 0;
        double sumX = 0;
        double sumY = 0;
        for (int y = 0; y < frame.getHeight(); y++) {
            for (int x = 0; x < frame.getWidth(); x++) {
                int rgb = frame.getRGB(x, y);
                if (Math.abs(((rgb >> 16) & 0xff) - colour[0]) <= tolerance
                        && Math.abs(((rgb >> 8) & 0xff) - colour[1]) <= tolerance
                        && Math.abs((rgb & 0xff) - colour[2]) <= tolerance) {
                    count++;
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                }
            }
        }
        return new ColourSilhouette(count, sumX, sumY);
    }

    double x() {
        return count == 0 ? 0 : sumX / count;
    }

    double y() {
        return count == 0 ? 0 : sumY / count;
    }
}

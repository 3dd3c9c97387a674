package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.util.function.Predicate;

/** Pixels of a frame picked by their colour, as one flag a pixel (rows top first), and what they span. */
final class PixelMask {
    private PixelMask() {}

    /** The pixels whose red, green and blue pass {@code colour}. */
    static boolean[] of(BufferedImage frame, Predicate<int[]> colour) {
        boolean[] marked = new boolean[frame.getWidth() * frame.getHeight()];
        for (int y = 0; y < frame.getHeight(); y++) {
            for (int x = 0; x < frame.getWidth(); x++) {
                marked[y * frame.getWidth() + x] = colour.test(FramePixels.pixel(frame, x, y));
            }
        }
        return marked;
    }

    /** The mean pixel centre of the marked pixels; null for none. */
    static double[] centroid(boolean[] marked, int width) {
        double sumX = 0;
        double sumY = 0;
        int count = 0;
        for (int i = 0; i < marked.length; i++) {
            if (marked[i]) {
                sumX += i % width + 0.5;
                sumY += i / width + 0.5;
                count++;
            }
        }
        return count == 0 ? null : new double[] {sumX / count, sumY / count};
    }

    /** Left, top, right and bottom (inclusive) of the marked pixels; null for none. */
    static int[] bounds(boolean[] marked, int width) {
        int[] b = {Integer.MAX_VALUE, Integer.MAX_VALUE, -1, -1};
        for (int i = 0; i < marked.length; i++) {
            if (marked[i]) {
                b[0] = Math.min(b[0], i % width);
                b[1] = Math.min(b[1], i / width);
                b[2] = Math.max(b[2], i % width);
                b[3] = Math.max(b[3], i / width);
            }
        }
        return b[2] < 0 ? null : b;
    }
}

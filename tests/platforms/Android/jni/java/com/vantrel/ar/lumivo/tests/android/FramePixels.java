package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/** Colours of a frame a case check reads back: single pixels and small averaged squares, rows top first. */
final class FramePixels {
    private FramePixels() {}

    /** Whether each of red, green and blue lies within {@code tolerance} levels of the expected colour. */
    static boolean near(int[] found, int[] expected, int tolerance) {
        for (int c = 0; c < 3; c++) {
            if (Math.abs(found[c] - expected[c]) > tolerance) {
                return false;
            }
        }
        return true;
    }

    /** Mean red, green and blue over the square of {@code window} pixels either side of the point. */
    static int[] colour(BufferedImage frame, double[] point, int window) {
        int cx = (int) Math.round(point[0]);
        int cy = (int) Math.round(point[1]);
        long[] sum = new long[3];
        int count = 0;
        for (int y = cy - window; y <= cy + window; y++) {
            for (int x = cx - window; x <= cx + window; x++) {
                if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight()) {
                    continue;
                }
                int[] p = pixel(frame, x, y);
                for (int c = 0; c < 3; c++) {
                    sum[c] += p[c];
                }
                count++;
            }
        }
        if (count == 0) {
            return new int[] {-1000, -1000, -1000};
        }
        return new int[] {(int) (sum[0] / count), (int) (sum[1] / count), (int) (sum[2] / count)};
    }

    /** Red, green and blue of one pixel; far off every colour outside the frame. */
    static int[] pixel(BufferedImage frame, int x, int y) {
        if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight()) {
            return new int[] {-1000, -1000, -1000};
        }
        int rgb = frame.getRGB(x, y);
        return new int[] {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    }

    /** The frame the demo wrote as {@code frame_NNNN.png} (N from 0) into the folder. */
    static BufferedImage read(String folder, int frame) throws IOException {
        File file = new File(folder, String.format("frame_%04d.png", frame));
        BufferedImage image = ImageIO.read(file);
        if (image == null) {
            throw new IOException("cannot read " + file);
        }
        return image;
    }

    static String where(double[] pixel) {
        return String.format("(%.0f, %.0f)", pixel[0], pixel[1]);
    }

    static String text(int[] rgb) {
        return "(" + rgb[0] + ", " + rgb[1] + ", " + rgb[2] + ")";
    }
}

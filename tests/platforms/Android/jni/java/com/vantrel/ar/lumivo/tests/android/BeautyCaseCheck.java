package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.awt.geom.Line2D;
import java.awt.geom.Path2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.imageio.ImageIO;

/**
 * Checks what the demo made of the beauty case on the synthetic face: reads before_after.png (the
 * last frame's input on the left, its output on the right) and measures regions found from the
 * landmarks of that frame, which the host native gives as the demo got them.
 *
 * <pre>
 * BeautyCaseCheck before_after.png case_folder frame without_skin_before_after.png
 * </pre>
 *
 * Lipstick: the lips between their outer edge and the mouth's opening differ from the input by a
 * mean of 30 levels or more in some channel. Blush: so does each cheek's centre, by 12 or more.
 * Both also differ that much from the graded input, so that the grade alone cannot pass them.
 * Smoothing: the skin between the eyes and the mouth is less noisy than in the input, and less noisy
 * by a clear margin than in the output of the same chain with its skin stage switched off (the
 * last argument, the same frame played so): the reshaping's resampling and the grade smooth a frame
 * a little on their own, so only that comparison shows the skin stage at work. Grade: every
 * pixel outside the face's box grown by half its size is within 4 levels of the input passed
 * through the case's colour table on the CPU, as the lookup filter samples it.
 *
 * <p>The showcase check takes the same measures of the showcase's frames (the measures are
 * package-private for it; their failures count here).
 */
public final class BeautyCaseCheck {
    private static final int[] OUTER_LIPS = {58, 116, 59, 117, 60, 118, 61, 119, 62, 120, 63, 121, 64, 122, 65, 123};
    private static final int[] MOUTH_OPENING = {66, 70, 67, 71, 68, 125, 69, 124};
    // The middle of each cheek's grid of landmarks, where the blush sits.
    private static final int[] CHEEKS = {136, 145};
    // The inner corners of the eyes, and the top of the upper lip.
    private static final int LEFT_EYE_INNER = 17;
    private static final int RIGHT_EYE_INNER = 30;
    private static final int UPPER_LIP_TOP = 60;

    // The most of the step between neighbouring skin pixels that the chain without its skin stage
    // leaves which may remain with it.
    private static final double SKIN_STAGE_SHARE = 0.65;

    private static int failures;

    private BeautyCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 4) {
            System.err.println("usage: BeautyCaseCheck before_after.png case_folder frame without_skin_before_after.png");
            System.exit(2);
        }
        LMVRenderer.loadLibraries();
        BufferedImage pair = ImageIO.read(new File(args[0]));
        int width = pair.getWidth() / 2;
        int height = pair.getHeight();
        int[][] before = channels(pair, 0, width, height);
        int[][] after = channels(pair, width, width, height);
        float[] landmarks = demoFrame(width, height, Integer.parseInt(args[2]), before);

        int[][] graded = graded(before, new File(args[1]));

        lipstick(before, graded, after, width, landmarks);
        blush(before, graded, after, width, landmarks);
        BufferedImage withoutSkinPair = ImageIO.read(new File(args[3]));
        check(withoutSkinPair.getWidth() == pair.getWidth() && withoutSkinPair.getHeight() == height,
                "the run without the skin stage has the same size");
        int[][] withoutSkinBefore = channels(withoutSkinPair, 0, width, height);
        check(Arrays.deepEquals(withoutSkinBefore, before), "the run without the skin stage had the same input");
        int[][] withoutSkin = channels(withoutSkinPair, width, width, height);
        smoothing(before, after, withoutSkin, width, landmarks);
        grade(graded, after, width, height, landmarks);

        if (failures > 0) {
            System.err.println("BeautyCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("BeautyCaseCheck: all checks passed");
    }

    /** The checks of these measures that failed so far. */
    static int failures() {
        return failures;
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    /** RGB of each pixel of a width-wide part of the image starting at column `left`. */
    static int[][] channels(BufferedImage image, int left, int width, int height) {
        int[][] pixels = new int[width * height][];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int rgb = image.getRGB(left + x, y);
                pixels[y * width + x] = new int[] {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
            }
        }
        return pixels;
    }

    /** The frame's landmarks; checks that the left half is that frame's input. */
    static float[] demoFrame(int width, int height, int frame, int[][] before) {
        ByteBuffer input = ByteBuffer.allocateDirect(width * height * 4);
        float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];
        check(SyntheticFace.nativeDrawDemoFrame(width, height, frame, input, landmarks),
                "the synthetic face draws frame " + frame + " at " + width + "x" + height);
        int differing = 0;
        for (int i = 0; i < before.length; i++) {
            for (int c = 0; c < 3; c++) {
                if ((input.get(4 * i + c) & 0xff) != before[i][c]) {
                    differing++;
                }
            }
        }
        check(differing == 0, "the left half is the input of frame " + frame + " (" + differing + " values differ)");
        return landmarks;
    }

    private static Path2D ring(float[] landmarks, int[] indices) {
        Path2D.Float path = new Path2D.Float();
        for (int i = 0; i < indices.length; i++) {
            float x = landmarks[2 * indices[i]];
            float y = landmarks[2 * indices[i] + 1];
            if (i == 0) {
                path.moveTo(x, y);
            } else {
                path.lineTo(x, y);
            }
        }
        path.closePath();
        return path;
    }

    private static double distanceToRing(float[] landmarks, int[] indices, double x, double y) {
        double best = Double.MAX_VALUE;
        for (int i = 0; i < indices.length; i++) {
            int a = indices[i];
            int b = indices[(i + 1) % indices.length];
            best = Math.min(best, Line2D.ptSegDist(landmarks[2 * a], landmarks[2 * a + 1], landmarks[2 * b],
                    landmarks[2 * b + 1], x, y));
        }
        return best;
    }

    /** The largest over the channels of the mean difference over the pixels. */
    private static double largestMeanDifference(int[][] before, int[][] after, int[] pixels, int count) {
        double largest = 0;
        for (int c = 0; c < 3; c++) {
            double sum = 0;
            for (int i = 0; i < count; i++) {
                sum += Math.abs(after[pixels[i]][c] - before[pixels[i]][c]);
            }
            largest = Math.max(largest, sum / count);
        }
        return largest;
    }

    /** The smaller of the largest mean differences from the input and from the graded input. */
    private static double makeupDifference(int[][] before, int[][] graded, int[][] after, int[] pixels, int count) {
        return Math.min(largestMeanDifference(before, after, pixels, count),
                largestMeanDifference(graded, after, pixels, count));
    }

    static void lipstick(int[][] before, int[][] graded, int[][] after, int width, float[] landmarks) {
        Path2D outer = ring(landmarks, OUTER_LIPS);
        Path2D opening = ring(landmarks, MOUTH_OPENING);
        int[] pixels = new int[before.length];
        int count = 0;
        for (int i = 0; i < before.length; i++) {
            double x = i % width + 0.5;
            double y = i / width + 0.5;
            // A pixel away from both edges, where no blend with the skin or the opening reaches.
            if (outer.contains(x, y) && !opening.contains(x, y)
                    && distanceToRing(landmarks, OUTER_LIPS, x, y) >= 1.0
                    && distanceToRing(landmarks, MOUTH_OPENING, x, y) >= 1.0) {
                pixels[count++] = i;
            }
        }
        double difference = count > 0 ? makeupDifference(before, graded, after, pixels, count) : 0;
        check(count >= 20 && difference >= 30, String.format(
                "lipstick: %d lip pixels differ from the input, graded or not, by a mean of %.1f levels (30 wanted)",
                count, difference));
    }

    static void blush(int[][] before, int[][] graded, int[][] after, int width, float[] landmarks) {
        for (int cheek : CHEEKS) {
            int cx = (int) landmarks[2 * cheek];
            int cy = (int) landmarks[2 * cheek + 1];
            int[] pixels = new int[9];
            int count = 0;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    pixels[count++] = (cy + dy) * width + cx + dx;
                }
            }
            double difference = makeupDifference(before, graded, after, pixels, count);
            check(difference >= 12, String.format("blush: the cheek at landmark %d differs from the input, graded or"
                    + " not, by a mean of %.1f levels (12 wanted)", cheek, difference));
        }
    }

    /** Mean step between neighbouring pixels (right and down), over the channels. */
    static double noise(int[][] image, int width, int left, int top, int right, int bottom) {
        double sum = 0;
        int count = 0;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) {
                int[] p = image[y * width + x];
                int[] r = image[y * width + x + 1];
                int[] d = image[(y + 1) * width + x];
                for (int c = 0; c < 3; c++) {
                    sum += Math.abs(r[c] - p[c]) + Math.abs(d[c] - p[c]);
                    count += 2;
                }
            }
        }
        return sum / count;
    }

    /**
     * The smoothing checks; without the frame of the chain without its skin stage (null) only the
     * comparison with the input.
     */
    static void smoothing(int[][] before, int[][] after, int[][] withoutSkin, int width, float[] landmarks) {
        // Between the eyes' inner corners, from a quarter to three quarters of the way down from
        // the eyes to the upper lip: bare skin, clear of the blush, the lips and the eyes.
        float eyesX0 = landmarks[2 * LEFT_EYE_INNER];
        float eyesX1 = landmarks[2 * RIGHT_EYE_INNER];
        float eyesY = 0.5f * (landmarks[2 * LEFT_EYE_INNER + 1] + landmarks[2 * RIGHT_EYE_INNER + 1]);
        float lipY = landmarks[2 * UPPER_LIP_TOP + 1];
        int left = (int) Math.ceil(Math.min(eyesX0, eyesX1) + 1);
        int right = (int) Math.floor(Math.max(eyesX0, eyesX1) - 1);
        int top = (int) Math.ceil(Math.min(eyesY, lipY) + 0.25f * Math.abs(lipY - eyesY));
        int bottom = (int) Math.floor(Math.max(eyesY, lipY) - 0.25f * Math.abs(lipY - eyesY));
        double input = noise(before, width, left, top, right, bottom);
        double output = noise(after, width, left, top, right, bottom);
        check(right - left >= 4 && bottom - top >= 4 && output < input, String.format(
                "smoothing: the skin between the eyes and the mouth steps %.2f levels from pixel to pixel, %.2f in the"
                        + " input",
                output, input));
        if (withoutSkin == null) {
            return;
        }
        double unsmoothed = noise(withoutSkin, width, left, top, right, bottom);
        check(output <= SKIN_STAGE_SHARE * unsmoothed, String.format(
                "smoothing: the skin stage leaves %.2f levels of step, %.0f%% of the %.2f the chain leaves without it"
                        + " (%.0f%% at most)",
                output, 100 * output / unsmoothed, unsmoothed, 100 * SKIN_STAGE_SHARE));
    }

    /** The value of `key` in a call of the case script that sets it ("key", value). */
    private static String caseValue(String script, String key, String valuePattern) {
        Matcher matcher = Pattern.compile("\"" + key + "\"\\s*,\\s*" + valuePattern).matcher(script);
        if (!matcher.find()) {
            throw new IllegalStateException("the case script sets no \"" + key + "\"");
        }
        return matcher.group(1);
    }

    /** The input passed through the case's colour table with the case's intensity, on the CPU. */
    static int[][] graded(int[][] before, File caseFolder) throws IOException {
        String script = Files.readString(new File(caseFolder, "default.lua").toPath());
        ColourTable table =
                new ColourTable(ImageIO.read(new File(caseFolder, caseValue(script, "res_path", "\"([^\"]+)\""))));
        float intensity = Float.parseFloat(caseValue(script, "intensity", "([0-9.]+)"));
        int[][] graded = new int[before.length][];
        for (int i = 0; i < before.length; i++) {
            double[] c = table.grade(before[i], intensity);
            graded[i] = new int[] {(int) Math.round(c[0] * 255), (int) Math.round(c[1] * 255), (int) Math.round(c[2] * 255)};
        }
        return graded;
    }

    private static void grade(int[][] graded, int[][] after, int width, int height, float[] landmarks) {
        grade(graded, after, width, height, landmarks, null);
    }

    /** The grade check over the pixels outside the grown face box and outside {@code excluded} (null: none). */
    static void grade(int[][] graded, int[][] after, int width, int height, float[] landmarks, boolean[] excluded) {
        float left = Float.MAX_VALUE, right = -Float.MAX_VALUE, top = Float.MAX_VALUE, bottom = -Float.MAX_VALUE;
        for (int i = 0; i < SyntheticFace.LANDMARKS; i++) {
            left = Math.min(left, landmarks[2 * i]);
            right = Math.max(right, landmarks[2 * i]);
            top = Math.min(top, landmarks[2 * i + 1]);
            bottom = Math.max(bottom, landmarks[2 * i + 1]);
        }
        // Grown by half its size: a quarter of its width and height on each side.
        float growX = 0.25f * (right - left), growY = 0.25f * (bottom - top);
        left -= growX;
        right += growX;
        top -= growY;
        bottom += growY;
        int outside = 0, off = 0, worst = 0;
        for (int i = 0; i < graded.length; i++) {
            double x = i % width + 0.5, y = i / width + 0.5;
            if (x >= left && x <= right && y >= top && y <= bottom || excluded != null && excluded[i]) {
                continue;
            }
            outside++;
            int error = 0;
            for (int c = 0; c < 3; c++) {
                error = Math.max(error, Math.abs(graded[i][c] - after[i][c]));
            }
            worst = Math.max(worst, error);
            if (error > 4) {
                off++;
            }
        }
        check(outside > width * height / 4 && off == 0, String.format(
                "grade: %d of %d pixels outside the face are further than 4 levels from the graded input (at most %d)",
                off, outside, worst));
    }

    /**
     * A colour table image as the lookup filter reads it: square tiles of the cube edge, tile k
     * (row-major) for blue level k, x red and y green inside a tile; sampled bilinearly with the
     * edges clamped, as GL samples it, and the two tiles about the blue level mixed.
     */
    private static final class ColourTable {
        private final BufferedImage image;
        private final int width;
        private final int height;
        private final double dimension;

        ColourTable(BufferedImage image) {
            this.image = image;
            width = image.getWidth();
            height = image.getHeight();
            dimension = Math.round(width / Math.cbrt(width));
        }

        double[] grade(int[] rgb, float intensity) {
            double[] c = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
            if (intensity <= 0.01f) {
                return c;
            }
            double cols = width / dimension;
            double n = (height / dimension) * cols - 1;
            double b = c[2] * n;
            double[] t1 = sample(cell(Math.floor(b), cols, c, n));
            double[] t2 = sample(cell(Math.ceil(b), cols, c, n));
            double f = b - Math.floor(b);
            double[] out = new double[3];
            for (int k = 0; k < 3; k++) {
                double looked = t1[k] + (t2[k] - t1[k]) * f;
                out[k] = c[k] + (looked - c[k]) * intensity;
            }
            return out;
        }

        private double[] cell(double k, double cols, double[] c, double n) {
            double y = Math.floor(k / cols);
            double x = k - y * cols;
            return new double[] {(x * dimension + 0.5 + c[0] * n) / width, (y * dimension + 0.5 + c[1] * n) / height};
        }

        private double[] sample(double[] uv) {
            double x = uv[0] * width - 0.5, y = uv[1] * height - 0.5;
            int x0 = (int) Math.floor(x), y0 = (int) Math.floor(y);
            double fx = x - x0, fy = y - y0;
            double[] out = new double[3];
            for (int k = 0; k < 3; k++) {
                double top = texel(x0, y0, k) * (1 - fx) + texel(x0 + 1, y0, k) * fx;
                double bottom = texel(x0, y0 + 1, k) * (1 - fx) + texel(x0 + 1, y0 + 1, k) * fx;
                out[k] = (top * (1 - fy) + bottom * fy) / 255.0;
            }
            return out;
        }

        private int texel(int x, int y, int channel) {
            int rgb = image.getRGB(Math.max(0, Math.min(width - 1, x)), Math.max(0, Math.min(height - 1, y)));
            return (rgb >> (16 - 8 * channel)) & 0xff;
        }
    }
}

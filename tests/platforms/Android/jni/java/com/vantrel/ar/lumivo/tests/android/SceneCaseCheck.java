package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.HashSet;
import java.util.Set;
import javax.imageio.ImageIO;

/**
 * Checks a frame that the demo wrote of the scene case, whose world the scene loader builds from the
 * case's scene file alone. The places and colours below are those of examples/cases/scene/scene.json
 * and of the flat images tools/scene_case_res.py writes; the case's materials are unlit, so texels
 * reach the frame as they are.
 *
 * <pre>
 * SceneCaseCheck frame.png
 * </pre>
 *
 * The centre of each quarter of the poster lying on the ground, projected with the case's camera,
 * shows one of the poster's four colours, all four of them between the quarters; the top of the cube
 * shows the cube's colour; the badge covers the screen rectangle its margins and size give under the
 * scene's screen camera and nothing of its colour lies just outside it.
 */
public final class SceneCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node.
    private static final float[] CAMERA = {0f, 600f, 800f, 60f};
    private static final float POSTER_X = -150f;
    private static final float POSTER_SIDE = 240f;
    private static final int[][] POSTER_COLOURS = {{220, 40, 40}, {40, 200, 60}, {40, 70, 220}, {235, 215, 40}};
    private static final float[] CUBE_TOP = {150f, 120f, 0f};
    private static final int[] CUBE_COLOUR = {245, 140, 30};
    // The badge: its "hudElement" margins and its "scale" in screen-camera units.
    private static final double BADGE_MARGIN_LEFT = 0.2;
    private static final double BADGE_MARGIN_TOP = 0.15;
    private static final double BADGE_WIDTH = 80;
    private static final double BADGE_HEIGHT = 60;
    private static final int[] BADGE_COLOUR = {230, 40, 220};
    // Levels each channel may differ from the texel's colour (filtering at the edges stays inside).
    private static final int TOLERANCE = 12;
    // Pixels either side of a point that its colour is averaged over.
    private static final int WINDOW = 2;
    // Pixels a badge probe keeps from the badge's edge, inside and outside.
    private static final int INSET = 4;

    private static int failures;

    private SceneCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: SceneCaseCheck frame.png");
            System.exit(2);
        }
        BufferedImage frame = ImageIO.read(new File(args[0]));
        if (frame == null) {
            System.err.println("SceneCaseCheck: cannot read " + args[0]);
            System.exit(1);
        }
        checkPoster(frame);
        double[] top = CaseCamera.project(CAMERA, CUBE_TOP, frame.getWidth(), frame.getHeight());
        check(near(colour(frame, top), CUBE_COLOUR), "the cube's top at " + where(top) + " shows the cube's colour, "
                + text(colour(frame, top)));
        checkBadge(frame);
        if (failures > 0) {
            System.err.println("SceneCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("SceneCaseCheck: all checks passed");
    }

    private static void checkPoster(BufferedImage frame) {
        Set<Integer> seen = new HashSet<>();
        float quarter = POSTER_SIDE / 4;
        for (float dx : new float[] {-quarter, quarter}) {
            for (float dz : new float[] {-quarter, quarter}) {
                float[] point = {POSTER_X + dx, 0f, dz};
                double[] pixel = CaseCamera.project(CAMERA, point, frame.getWidth(), frame.getHeight());
                int[] found = colour(frame, pixel);
                int match = -1;
                for (int i = 0; i < POSTER_COLOURS.length; i++) {
                    if (near(found, POSTER_COLOURS[i])) {
                        match = i;
                    }
                }
                check(match >= 0, "the poster's quarter at " + where(pixel) + " shows a poster colour, " + text(found));
                seen.add(match);
            }
        }
        check(seen.size() == 4 && !seen.contains(-1), "the four quarters show the poster's four colours");
    }

    private static void checkBadge(BufferedImage frame) {
        int width = frame.getWidth();
        int height = frame.getHeight();
        // The screen camera spans twice the screen's width and height; the margins place the
        // badge's centre at (margin - 0.5) screens from the middle.
        double cx = (BADGE_MARGIN_LEFT + 0.5) / 2 * width;
        double cy = (BADGE_MARGIN_TOP + 0.5) / 2 * height;
        double hw = BADGE_WIDTH / 4;
        double hh = BADGE_HEIGHT / 4;
        for (int sx = -1; sx <= 1; sx++) {
            for (int sy = -1; sy <= 1; sy++) {
                double[] inside = {cx + sx * (hw - INSET), cy + sy * (hh - INSET)};
                check(near(colour(frame, inside), BADGE_COLOUR), "the badge covers " + where(inside) + ", "
                        + text(colour(frame, inside)));
            }
        }
        double[][] outside = {{cx - hw - INSET, cy}, {cx + hw + INSET, cy}, {cx, cy - hh - INSET}, {cx, cy + hh + INSET}};
        for (double[] point : outside) {
            check(!near(pixel(frame, (int) Math.round(point[0]), (int) Math.round(point[1])), BADGE_COLOUR),
                    "nothing of the badge at " + where(point));
        }
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static boolean near(int[] found, int[] expected) {
        for (int c = 0; c < 3; c++) {
            if (Math.abs(found[c] - expected[c]) > TOLERANCE) {
                return false;
            }
        }
        return true;
    }

    /** Mean red, green and blue over a small square around the point, rows top first. */
    private static int[] colour(BufferedImage frame, double[] point) {
        int cx = (int) Math.round(point[0]);
        int cy = (int) Math.round(point[1]);
        long[] sum = new long[3];
        int count = 0;
        for (int y = cy - WINDOW; y <= cy + WINDOW; y++) {
            for (int x = cx - WINDOW; x <= cx + WINDOW; x++) {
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

    private static int[] pixel(BufferedImage frame, int x, int y) {
        if (x < 0 || y < 0 || x >= frame.getWidth() || y >= frame.getHeight()) {
            return new int[] {-1000, -1000, -1000};
        }
        int rgb = frame.getRGB(x, y);
        return new int[] {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    }

    private static String where(double[] pixel) {
        return String.format("(%.0f, %.0f)", pixel[0], pixel[1]);
    }

    private static String text(int[] rgb) {
        return "(" + rgb[0] + ", " + rgb[1] + ", " + rgb[2] + ")";
    }
}

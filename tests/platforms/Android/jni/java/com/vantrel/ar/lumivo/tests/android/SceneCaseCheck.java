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
 * scene's screen camera and nothing of its colour lies just outside it; so do the joystick's base and
 * knob, placed by their "hudElement" settings (the knob's in parts of the base), the knob inside the
 * base with the base's colour all around it.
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
    // The joystick's base: its "hudElement" margins and size ratios, of the screen; its knob's, of
    // the base.
    private static final double[] STICK_BASE = {0.3, 0.7, 0.4, 0.225};
    private static final double[] STICK_KNOB = {0.25, 0.25, 0.5, 0.5};
    private static final int[] STICK_BASE_COLOUR = {30, 160, 150};
    private static final int[] STICK_KNOB_COLOUR = {250, 250, 250};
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
        checkStick(frame);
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
        // The "scale" is in screen-camera units, which span twice the screen, so half as many pixels.
        // Without size ratios the layout knows no size, and the margins place the badge's centre.
        double cx = BADGE_MARGIN_LEFT * width;
        double cy = BADGE_MARGIN_TOP * height;
        checkRectangle(frame, "badge", new double[] {cx, cy, BADGE_WIDTH / 4, BADGE_HEIGHT / 4}, BADGE_COLOUR);
    }

    private static void checkStick(BufferedImage frame) {
        int width = frame.getWidth();
        int height = frame.getHeight();
        // An element's margins place its top-left corner and its ratios size it, in parts of the
        // screen; the knob's in parts of its base.
        double baseHalfWidth = STICK_BASE[2] * width / 2;
        double baseHalfHeight = STICK_BASE[3] * height / 2;
        double[] base = {STICK_BASE[0] * width + baseHalfWidth, STICK_BASE[1] * height + baseHalfHeight, baseHalfWidth,
            baseHalfHeight};
        double knobHalfWidth = STICK_KNOB[2] * base[2];
        double knobHalfHeight = STICK_KNOB[3] * base[3];
        double[] knob = {base[0] - base[2] + STICK_KNOB[0] * 2 * base[2] + knobHalfWidth,
            base[1] - base[3] + STICK_KNOB[1] * 2 * base[3] + knobHalfHeight, knobHalfWidth, knobHalfHeight};
        checkRectangle(frame, "joystick's knob", knob, STICK_KNOB_COLOUR);
        // Between the knob's edge and the base's, on every side.
        double gapX = (knob[2] + base[2]) / 2;
        double gapY = (knob[3] + base[3]) / 2;
        double[][] ring = {{knob[0] - gapX, knob[1]}, {knob[0] + gapX, knob[1]}, {knob[0], knob[1] - gapY},
            {knob[0], knob[1] + gapY}};
        for (double[] point : ring) {
            check(near(colour(frame, point), STICK_BASE_COLOUR), "the joystick's base around its knob at "
                    + where(point) + ", " + text(colour(frame, point)));
        }
        checkNothingAround(frame, "joystick's base", base, STICK_BASE_COLOUR);
    }

    /** The colour over a rectangle {centre x, centre y, half width, half height}, none just outside. */
    private static void checkRectangle(BufferedImage frame, String name, double[] rectangle, int[] expected) {
        for (int sx = -1; sx <= 1; sx++) {
            for (int sy = -1; sy <= 1; sy++) {
                double[] inside = {rectangle[0] + sx * (rectangle[2] - INSET), rectangle[1] + sy * (rectangle[3] - INSET)};
                check(near(colour(frame, inside), expected), "the " + name + " covers " + where(inside) + ", "
                        + text(colour(frame, inside)));
            }
        }
        checkNothingAround(frame, name, rectangle, expected);
    }

    private static void checkNothingAround(BufferedImage frame, String name, double[] rectangle, int[] colour) {
        double cx = rectangle[0];
        double cy = rectangle[1];
        double hw = rectangle[2];
        double hh = rectangle[3];
        double[][] outside = {{cx - hw - INSET, cy}, {cx + hw + INSET, cy}, {cx, cy - hh - INSET}, {cx, cy + hh + INSET}};
        for (double[] point : outside) {
            check(!near(pixel(frame, (int) Math.round(point[0]), (int) Math.round(point[1])), colour),
                    "nothing of the " + name + " at " + where(point));
        }
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static boolean near(int[] found, int[] expected) {
        return FramePixels.near(found, expected, TOLERANCE);
    }

    private static int[] colour(BufferedImage frame, double[] point) {
        return FramePixels.colour(frame, point, WINDOW);
    }

    private static int[] pixel(BufferedImage frame, int x, int y) {
        return FramePixels.pixel(frame, x, y);
    }

    private static String where(double[] pixel) {
        return FramePixels.where(pixel);
    }

    private static String text(int[] rgb) {
        return FramePixels.text(rgb);
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CubeWorld;
import java.awt.image.BufferedImage;
import java.io.IOException;

/**
 * Checks the frames of the nodes case, whose script moves the cube along x by {@link #STEP} each
 * frame of the first ten, doubles its scale from frame 10 and hides the ground from frame 20. The
 * engine draws a frame before it runs the frame's update, so frame N shows what the handler did in
 * frame N - 1.
 *
 * <pre>
 * NodesCaseCheck frames_folder
 * </pre>
 *
 * The cube's front face (the dark face towards the camera) is measured along the row where its
 * centre lands: at frames 5 and 9 the middle of that dark run is within 2 px of the projected
 * centre, and at frames 9 and 15 the run is as wide as the projected face (2 px either way), the
 * doubled cube's face being twice as wide in the world. At frame 25 a ground point shows the
 * background, where at frame 9 it showed the ground.
 */
public final class NodesCaseCheck {
    private static final float STEP = 4f;
    private static final float HALF = CubeWorld.CUBE_EDGE / 2f;
    private static final float[] GROUND_POINT = {-150f, 0f, 300f};
    // Front face pixels are far darker than the ground, the top face and the background.
    private static final int DARK = 140;

    private static int failures;

    private NodesCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: NodesCaseCheck frames_folder");
            System.exit(2);
        }
        for (int frame : new int[] {5, 9}) {
            BufferedImage image = FramePixels.read(args[0], frame);
            double[] centre = project(frontCentre(frame, 1f), image);
            double[] run = darkRun(image, centre);
            check(Math.abs((run[0] + run[1]) / 2 - centre[0]) <= 2, "frame " + frame + ": front face centred at "
                    + fmt((run[0] + run[1]) / 2) + ", projected at " + fmt(centre[0]));
        }
        for (int frame : new int[] {9, 15}) {
            float scale = frame <= 10 ? 1f : 2f;
            BufferedImage image = FramePixels.read(args[0], frame);
            float[] centre = frontCentre(frame, scale);
            double[] left = project(new float[] {centre[0] - HALF * scale, centre[1], centre[2]}, image);
            double[] right = project(new float[] {centre[0] + HALF * scale, centre[1], centre[2]}, image);
            double[] run = darkRun(image, project(centre, image));
            double width = run[1] - run[0] + 1;
            check(Math.abs(width - (right[0] - left[0])) <= 2, "frame " + frame + ": front face " + fmt(width)
                    + " px wide, projected " + fmt(right[0] - left[0]));
        }
        BufferedImage shown = FramePixels.read(args[0], 9);
        BufferedImage hidden = FramePixels.read(args[0], 25);
        // Nothing is drawn at the frame's top left corner: there the background shows.
        double background = level(hidden, new double[] {2, 2});
        double groundShown = level(shown, project(GROUND_POINT, shown));
        double groundHidden = level(hidden, project(GROUND_POINT, hidden));
        check(Math.abs(groundShown - background) > 40 && Math.abs(groundHidden - background) <= 6,
                "ground point " + fmt(groundShown) + " at frame 9, " + fmt(groundHidden) + " at frame 25, background "
                        + fmt(background));
        if (failures > 0) {
            System.err.println("NodesCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("NodesCaseCheck: all checks passed");
    }

    /** The centre of the cube's front face in the world as frame N shows it, at that scale. */
    private static float[] frontCentre(int frame, float scale) {
        float x = STEP * Math.min(frame - 1, 9);
        return new float[] {x, HALF * scale, HALF * scale};
    }

    private static double[] project(float[] point, BufferedImage image) {
        return CaseCamera.project(CubeWorld.CAMERA, point, image.getWidth(), image.getHeight());
    }

    /** First and last column of the dark run through the pixel, along its row. */
    private static double[] darkRun(BufferedImage image, double[] pixel) {
        int y = (int) Math.round(pixel[1]);
        int x = (int) Math.round(pixel[0]);
        int left = x;
        while (left > 0 && dark(image, left - 1, y)) left--;
        int right = x;
        while (right < image.getWidth() - 1 && dark(image, right + 1, y)) right++;
        return new double[] {left, right};
    }

    private static boolean dark(BufferedImage image, int x, int y) {
        int[] rgb = FramePixels.pixel(image, x, y);
        return (rgb[0] + rgb[1] + rgb[2]) / 3 < DARK;
    }

    private static double level(BufferedImage image, double[] pixel) {
        int[] rgb = FramePixels.colour(image, pixel, 2);
        return (rgb[0] + rgb[1] + rgb[2]) / 3.0;
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static String fmt(double value) {
        return String.format("%.1f", value);
    }
}

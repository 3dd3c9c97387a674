package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.IOException;

/**
 * Checks the frames of the physics_drop case: a red box of edge 1 falls from y = 2.5 onto a grey
 * ground slab whose top lies at y = 0 and comes to rest on it, its centre at y = 0.5; its collision
 * handler hides the blue flag at the first report. Points are projected with the case's camera.
 *
 * <pre>
 * PhysicsDropCaseCheck frames_folder frame_count
 * </pre>
 *
 * The box's silhouette is its red pixels; its centre is the centre of the rectangle they span, set
 * against the centre of the rectangle the resting box's eight corners span in projection. Frame 1,
 * the first one the world has stepped, shows the whole silhouette above the resting box's, and the
 * flag blue at its front face's centre and four points around it; the last frame shows the
 * silhouette's centre within 2 px of the resting box's, and the background (the frame's top left
 * corner) at those flag points. In between, the flag shows up to one frame and is hidden from the
 * next on, and in that first frame without it the silhouette's bottom lies within
 * {@link #CONTACT} px of the resting box's: it went at the box's first touch of the ground.
 */
public final class PhysicsDropCaseCheck {
    /** The camera: eye (looking at the origin, up +y), vertical field of view in degrees, near, far. */
    private static final float[] CAMERA = {0f, 2.5f, 6f, 60f, 0.1f, 100f};
    private static final float BOX_HALF = 0.5f;
    private static final float[] FLAG_CENTRE = {-1.4f, 2.2f, 0f};
    private static final float FLAG_HALF = 0.2f;
    private static final int[] FLAG_BLUE = {40, 70, 220};
    private static final double REACH = 2;
    // Bullet reports a contact just before the shapes meet, and a frame may show the box's pose up to
    // one fixed step (1/60 s, at most 0.11 at its landing speed: 12 px here) before the contact's.
    private static final double CONTACT = 20;
    // Each channel of a flat colour stays this close once drawn, and of the background once bare.
    private static final int TOLERANCE = 16;

    private static int failures;

    private PhysicsDropCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: PhysicsDropCaseCheck frames_folder frame_count");
            System.exit(2);
        }
        BufferedImage first = FramePixels.read(args[0], 1);
        int frames = Integer.parseInt(args[1]);
        BufferedImage last = FramePixels.read(args[0], frames - 1);
        double[] rest = restingBox(first);

        double[] falling = silhouette(first);
        check(falling != null && falling[3] < rest[1], "frame 1: the box's silhouette " + describe(falling)
                + " lies wholly above the resting box's " + describe(rest));
        double[] resting = silhouette(last);
        boolean centred = resting != null && Math.abs(centreX(resting) - centreX(rest)) <= REACH
                && Math.abs(centreY(resting) - centreY(rest)) <= REACH;
        check(centred, "last frame: the box's silhouette " + describe(resting) + " centred within " + REACH
                + " px of the resting box's " + describe(rest));

        int hiddenFrom = -1;
        boolean shownAgain = false;
        for (int frame = 1; frame < frames; frame++) {
            boolean shown = flagShown(FramePixels.read(args[0], frame));
            if (!shown && hiddenFrom < 0) {
                hiddenFrom = frame;
            }
            shownAgain |= shown && hiddenFrom >= 0;
        }
        check(hiddenFrom > 0 && !shownAgain, "the flag shows up to frame " + (hiddenFrom - 1) + " and never after");
        double[] touching = hiddenFrom > 0 ? silhouette(FramePixels.read(args[0], hiddenFrom)) : null;
        check(touching != null && Math.abs(touching[3] - rest[3]) <= CONTACT, "frame " + hiddenFrom
                + ", the first without the flag: the box's silhouette " + describe(touching) + " stands within "
                + CONTACT + " px of the ground");

        int[] background = FramePixels.pixel(last, 0, 0);
        for (double[] point : flagPoints(first)) {
            int[] shown = FramePixels.colour(first, point, 1);
            check(FramePixels.near(shown, FLAG_BLUE, TOLERANCE), "frame 1: the flag at " + FramePixels.where(point)
                    + " shows " + FramePixels.text(shown));
            int[] hidden = FramePixels.colour(last, point, 1);
            check(FramePixels.near(hidden, background, TOLERANCE), "last frame: at " + FramePixels.where(point)
                    + " the background " + FramePixels.text(background) + " shows, found " + FramePixels.text(hidden));
        }
        if (failures > 0) {
            System.err.println("PhysicsDropCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("PhysicsDropCaseCheck: all checks passed");
    }

    /** Left, top, right and bottom (exclusive) of what the resting box's corners span in the frame. */
    private static double[] restingBox(BufferedImage frame) {
        double[] span = {Double.MAX_VALUE, Double.MAX_VALUE, -Double.MAX_VALUE, -Double.MAX_VALUE};
        for (int corner = 0; corner < 8; corner++) {
            float x = (corner & 1) == 0 ? -BOX_HALF : BOX_HALF;
            float y = (corner & 2) == 0 ? 0f : 2 * BOX_HALF;
            float z = (corner & 4) == 0 ? -BOX_HALF : BOX_HALF;
            double[] p = project(new float[] {x, y, z}, frame);
            span[0] = Math.min(span[0], p[0]);
            span[1] = Math.min(span[1], p[1]);
            span[2] = Math.max(span[2], p[0]);
            span[3] = Math.max(span[3], p[1]);
        }
        return span;
    }

    /**
     * Left, top, right and bottom (exclusive) of the box's red pixels, in the same measure as
     * {@link #restingBox}; null when there are none.
     */
    private static double[] silhouette(BufferedImage frame) {
        int left = Integer.MAX_VALUE;
        int top = Integer.MAX_VALUE;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < frame.getHeight(); y++) {
            for (int x = 0; x < frame.getWidth(); x++) {
                if (red(FramePixels.pixel(frame, x, y))) {
                    left = Math.min(left, x);
                    top = Math.min(top, y);
                    right = Math.max(right, x);
                    bottom = Math.max(bottom, y);
                }
            }
        }
        return right < 0 ? null : new double[] {left, top, right + 1, bottom + 1};
    }

    /** The flag's front face: its centre and four points halfway to its corners. */
    private static double[][] flagPoints(BufferedImage frame) {
        float half = FLAG_HALF / 2;
        float[][] offsets = {{0, 0}, {-half, -half}, {half, -half}, {-half, half}, {half, half}};
        double[][] points = new double[offsets.length][];
        for (int i = 0; i < offsets.length; i++) {
            points[i] = project(new float[] {FLAG_CENTRE[0] + offsets[i][0], FLAG_CENTRE[1] + offsets[i][1],
                    FLAG_CENTRE[2] + FLAG_HALF}, frame);
        }
        return points;
    }

    private static boolean flagShown(BufferedImage frame) {
        return FramePixels.near(FramePixels.colour(frame, flagPoints(frame)[0], 1), FLAG_BLUE, TOLERANCE);
    }

    private static boolean red(int[] rgb) {
        return rgb[0] >= 150 && rgb[1] <= 100 && rgb[2] <= 100;
    }

    private static double centreX(double[] span) {
        return (span[0] + span[2]) / 2;
    }

    private static double centreY(double[] span) {
        return (span[1] + span[3]) / 2;
    }

    private static String describe(double[] span) {
        return span == null ? "(none)" : String.format("[%.1f, %.1f .. %.1f, %.1f] centre (%.1f, %.1f)", span[0],
                span[1], span[2], span[3], centreX(span), centreY(span));
    }

    private static double[] project(float[] point, BufferedImage frame) {
        return CaseCamera.project(CAMERA, point, frame.getWidth(), frame.getHeight());
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.CaseProjection;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;

/**
 * Checks the head case played on the drifting synthetic face: in two frames between which the face
 * has drifted 10 pixels or more, the hat's silhouette (its green, which the face frame lacks) has
 * its centroid within 3 pixels of the nose tip plus the hat's own offset as the default camera
 * shows it, the hat moves between the frames as the nose tip does within 2 pixels, and every pixel
 * away from the hat keeps the input's colour within 2 levels. The nose tip comes from the landmarks
 * of each frame, which the host native gives as the demo got them.
 *
 * <pre>
 * HeadCaseCheck frames_folder first_frame second_frame
 * </pre>
 */
public final class HeadCaseCheck {
    // The default camera: eye x, y, z and vertical field of view.
    private static final double[] CAMERA = {0, 0, 1536, 56.144978};
    // The hat's boxes (left, right, bottom, top) in its own units, as tools/head_case_res.py writes them.
    private static final double[][] HAT_BOXES = {{-110, 110, 380, 420}, {-70, 70, 420, 560}};
    // Landmark 57 sits at the centre of the face's square: the nose tip.
    private static final int NOSE_TIP = 57;
    // Pixels this close to the silhouette may blend hat and frame along its edge.
    private static final int EDGE = 2;

    private static int failures;

    private HeadCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.err.println("usage: HeadCaseCheck frames_folder first_frame second_frame");
            System.exit(2);
        }
        LMVRenderer.loadLibraries();
        double[][] centroids = new double[2][];
        double[][] noses = new double[2][];
        for (int i = 0; i < 2; i++) {
            int frame = Integer.parseInt(args[1 + i]);
            BufferedImage output = ImageIO.read(new File(args[0], String.format("frame_%04d.png", frame)));
            int width = output.getWidth();
            int height = output.getHeight();
            ByteBuffer input = ByteBuffer.allocateDirect(width * height * 4);
            float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];
            check(SyntheticFace.nativeDrawDemoFrame(width, height, frame, input, landmarks),
                    "the synthetic face draws frame " + frame);
            noses[i] = new double[] {landmarks[2 * NOSE_TIP], landmarks[2 * NOSE_TIP + 1]};
            boolean[] hat = hatPixels(output);
            centroids[i] = PixelMask.centroid(hat, width);
            if (centroids[i] == null) {
                check(false, "frame " + frame + " shows the hat");
                continue;
            }
            double[] offset = projectedOffset(width, height);
            double[] expected = {noses[i][0] + offset[0], noses[i][1] + offset[1]};
            check(distance(centroids[i], expected) <= 3.0, "frame " + frame + ": the hat's centroid "
                    + FramePixels.where(centroids[i]) + " lies within 3 px of the nose tip plus the hat's offset "
                    + FramePixels.where(expected));
            offHat(output, input, hat, frame);
        }
        double drift = distance(noses[0], noses[1]);
        check(drift >= 10.0, String.format("the face drifts %.1f px between the frames (10 or more)", drift));
        if (centroids[0] != null && centroids[1] != null) {
            double[] moved = {centroids[1][0] - centroids[0][0], centroids[1][1] - centroids[0][1]};
            double[] noseMoved = {noses[1][0] - noses[0][0], noses[1][1] - noses[0][1]};
            check(distance(moved, noseMoved) <= 2.0, String.format(
                    "the hat moves (%.1f, %.1f) as the nose tip does (%.1f, %.1f) within 2 px", moved[0], moved[1],
                    noseMoved[0], noseMoved[1]));
        }
        if (failures > 0) {
            System.err.println("HeadCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("HeadCaseCheck: all checks passed");
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    private static double distance(double[] a, double[] b) {
        return Math.hypot(a[0] - b[0], a[1] - b[1]);
    }

    /** Pixels of the hat's green: far more green than red or blue. */
    private static boolean[] hatPixels(BufferedImage frame) {
        return PixelMask.of(frame, p -> p[1] >= 128 && p[1] - Math.max(p[0], p[2]) >= 96);
    }


    /**
     * Where the hat's area centroid lies from its origin, in pixels: the hat stands at the depth of
     * its origin, where the camera shows every world unit at one scale.
     */
    private static double[] projectedOffset(int width, int height) {
        double area = 0;
        double sumX = 0;
        double sumY = 0;
        for (double[] box : HAT_BOXES) {
            double a = (box[1] - box[0]) * (box[3] - box[2]);
            area += a;
            sumX += a * (box[0] + box[1]) / 2;
            sumY += a * (box[2] + box[3]) / 2;
        }
        double[] origin = CaseProjection.project(CAMERA, new double[] {0, 0, 0}, width, height);
        double[] unit = CaseProjection.project(CAMERA, new double[] {1, 1, 0}, width, height);
        return new double[] {sumX / area * (unit[0] - origin[0]), sumY / area * (unit[1] - origin[1])};
    }

    /** Every pixel farther than EDGE from the hat keeps the input's colour within 2 levels. */
    private static void offHat(BufferedImage output, ByteBuffer input, boolean[] hat, int frame) {
        int width = output.getWidth();
        int height = output.getHeight();
        int differing = 0;
        String first = "";
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (nearHat(hat, width, height, x, y)) {
                    continue;
                }
                int[] out = FramePixels.pixel(output, x, y);
                int at = 4 * (y * width + x);
                int[] in = {input.get(at) & 0xff, input.get(at + 1) & 0xff, input.get(at + 2) & 0xff};
                if (!FramePixels.near(out, in, 2)) {
                    if (differing == 0) {
                        first = " first at (" + x + ", " + y + "): " + FramePixels.text(out) + " for "
                                + FramePixels.text(in);
                    }
                    differing++;
                }
            }
        }
        check(differing == 0, "frame " + frame + ": pixels off the hat keep the input within 2 levels (" + differing
                + " differ)" + first);
    }

    private static boolean nearHat(boolean[] hat, int width, int height, int x, int y) {
        for (int dy = -EDGE; dy <= EDGE; dy++) {
            for (int dx = -EDGE; dx <= EDGE; dx++) {
                int px = x + dx;
                int py = y + dy;
                if (px >= 0 && py >= 0 && px < width && py < height && hat[py * width + px]) {
                    return true;
                }
            }
        }
        return false;
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.core.renderer.LMVRenderer;
import com.vantrel.ar.lumivo.host.CaseProjection;
import com.vantrel.ar.lumivo.host.SyntheticFace;
import java.awt.geom.Path2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Checks the showcase played for 30 frames at 360x640 on a clock stepped 33 ms a frame, with the
 * case's tap on the hat before frame 12. Each part is judged where no other part reaches:
 *
 * <ul>
 * <li>beauty, in the last frame (before_after.png): the beauty case's lipstick, blush and smoother
 * skin measures in their landmark regions, and the background away from the face and from every
 * 3D part within 4 levels of the input graded on the CPU through the case's table;
 * <li>hat, frames 1 and 5: its silhouette centroid lies within 3 px of where the default camera
 * shows the hat's boxes standing on the nose tip (the synthetic face's head pose puts the nose tip
 * on z = 0), and it moves between the frames as the nose tip does within 2 px;
 * <li>sparkles, frame 10: at least 20 pixels of the sparkles' cyan, over at least 10 columns, above
 * the hat, a colour no input frame holds;
 * <li>physics, frames 3 to 29: the box higher at frame 3 than at 25; from frame 25 its bottom on the
 * ground's top under it (projected) within 2 px, and it stays within 1 px to frame 29;
 * <li>tap: one click message; a quarter turn in (frame 16) the hat's silhouette at most 60% as wide
 * as at frame 11, and after the turn (frame 29) within 2 px of frame 11's width;
 * <li>no script error (message 1903) during the run.
 * </ul>
 *
 * <pre>
 * ShowcaseCheck frames_folder case_folder
 * </pre>
 */
public final class ShowcaseCheck {
    // The default camera: eye x, y, z and vertical field of view.
    private static final double[] CAMERA = {0, 0, 1536, 56.144978};
    // The hat's boxes (left, right, bottom, top) and half depth in its own units, as
    // tools/head_case_res.py and tools/showcase_case_res.py write them.
    private static final double[][] HAT_BOXES = {{-110, 110, 380, 420}, {-70, 70, 420, 560}};
    private static final double HAT_HALF_DEPTH = 25;
    // The box (edge 90) falls at x = -340 onto the ground slab whose top lies at y = -760.
    private static final double BOX_X = -340;
    private static final double BOX_HALF = 45;
    private static final double GROUND_TOP = -760;
    private static final double GROUND_HALF_DEPTH = 150;
    private static final int[] SPARKLE = {40, 235, 255};
    private static final int NOSE_TIP = 57;
    private static final int TAPPED_FRAME = 12;

    private static int failures;

    private ShowcaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: ShowcaseCheck frames_folder case_folder");
            System.exit(2);
        }
        LMVRenderer.loadLibraries();
        File frames = new File(args[0]);
        File caseFolder = new File(args[1]);
        check(new File(caseFolder, "taps.txt").isFile()
                && Files.readString(new File(caseFolder, "taps.txt").toPath()).contains(TAPPED_FRAME + " "),
                "the case lists its tap before frame " + TAPPED_FRAME);

        hat(frames);
        sparkles(frames);
        physics(frames);
        turn(frames);
        messages(new File(frames, "bridge_messages.txt"));
        beauty(frames, caseFolder);

        int all = failures + BeautyCaseCheck.failures();
        if (all > 0) {
            System.err.println("ShowcaseCheck: " + all + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ShowcaseCheck: all checks passed");
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    /** A frame the demo wrote, with the input and landmarks of its number. */
    private static final class Frame {
        final int number;
        final BufferedImage output;
        final ByteBuffer input;
        final float[] landmarks = new float[2 * SyntheticFace.LANDMARKS];
        final int width;
        final int height;

        Frame(File folder, int number) throws IOException {
            this.number = number;
            output = ImageIO.read(new File(folder, String.format("frame_%04d.png", number)));
            width = output.getWidth();
            height = output.getHeight();
            input = ByteBuffer.allocateDirect(width * height * 4);
            if (!SyntheticFace.nativeDrawDemoFrame(width, height, number, input, landmarks)) {
                throw new IllegalStateException("the synthetic face draws no frame " + number);
            }
        }

        double[] nose() {
            return new double[] {landmarks[2 * NOSE_TIP], landmarks[2 * NOSE_TIP + 1]};
        }

        int[] in(int x, int y) {
            int at = 4 * (y * width + x);
            return new int[] {input.get(at) & 0xff, input.get(at + 1) & 0xff, input.get(at + 2) & 0xff};
        }

        /** Pixels of the hat's green, lit or in its own shade: far more green than red or blue. */
        boolean[] hat() {
            return PixelMask.of(output, p -> p[1] >= 100 && p[1] - Math.max(p[0], p[2]) >= 80);
        }

        /** Pixels of the box's orange, lit or in its own shade, left of the face (the lips are red too). */
        boolean[] box() {
            float faceLeft = Float.MAX_VALUE;
            for (int i = 0; i < SyntheticFace.LANDMARKS; i++) {
                faceLeft = Math.min(faceLeft, landmarks[2 * i]);
            }
            int limit = (int) faceLeft - 4;
            boolean[] marked = PixelMask.of(output, p -> p[0] > 90 && p[2] < 60 && p[0] > 1.8 * p[1]);
            for (int i = 0; i < marked.length; i++) {
                marked[i] &= i % width < limit;
            }
            return marked;
        }

    }


    private static double distance(double[] a, double[] b) {
        return Math.hypot(a[0] - b[0], a[1] - b[1]);
    }

    private static double[] project(double x, double y, double z, Frame frame) {
        return CaseProjection.project(CAMERA, new double[] {x, y, z}, frame.width, frame.height);
    }

    /** The world point on z = 0 that the camera shows at a pixel. */
    private static double[] onPlane(double[] pixel, Frame frame) {
        double[] origin = project(0, 0, 0, frame);
        double[] unit = project(1, 1, 0, frame);
        return new double[] {(pixel[0] - origin[0]) / (unit[0] - origin[0]), (pixel[1] - origin[1]) / (unit[1] - origin[1])};
    }

    /** Centroid of the hat's boxes standing on the nose tip, as the camera shows them (their projected hulls). */
    private static double[] expectedHat(Frame frame) {
        double[] base = onPlane(frame.nose(), frame);
        Path2D.Double outline = new Path2D.Double(Path2D.WIND_NON_ZERO);
        for (double[] box : HAT_BOXES) {
            List<double[]> corners = new ArrayList<>();
            for (double x : new double[] {box[0], box[1]}) {
                for (double y : new double[] {box[2], box[3]}) {
                    for (double z : new double[] {-HAT_HALF_DEPTH, HAT_HALF_DEPTH}) {
                        corners.add(project(base[0] + x, base[1] + y, z, frame));
                    }
                }
            }
            outline.append(hull(corners), false);
        }
        boolean[] inside = new boolean[frame.width * frame.height];
        for (int y = 0; y < frame.height; y++) {
            for (int x = 0; x < frame.width; x++) {
                inside[y * frame.width + x] = outline.contains(x + 0.5, y + 0.5);
            }
        }
        return PixelMask.centroid(inside, frame.width);
    }

    /** The convex hull of points, as a closed path (gift wrapping; a handful of points). */
    private static Path2D hull(List<double[]> points) {
        Path2D.Double path = new Path2D.Double();
        double[] start = points.get(0);
        for (double[] p : points) {
            if (p[0] < start[0] || p[0] == start[0] && p[1] < start[1]) {
                start = p;
            }
        }
        double[] current = start;
        do {
            if (current == start) {
                path.moveTo(current[0], current[1]);
            } else {
                path.lineTo(current[0], current[1]);
            }
            double[] next = points.get(0) == current ? points.get(1) : points.get(0);
            for (double[] p : points) {
                double turn = (next[0] - current[0]) * (p[1] - current[1]) - (next[1] - current[1]) * (p[0] - current[0]);
                if (turn < 0 || turn == 0 && distance(current, p) > distance(current, next)) {
                    next = p;
                }
            }
            current = next;
        } while (current != start);
        path.closePath();
        return path;
    }

    private static void hat(File folder) throws IOException {
        Frame first = new Frame(folder, 1);
        Frame last = new Frame(folder, 5);
        double[][] seen = new double[2][];
        int i = 0;
        for (Frame frame : new Frame[] {first, last}) {
            seen[i] = PixelMask.centroid(frame.hat(), frame.width);
            if (seen[i] == null) {
                check(false, "frame " + frame.number + " shows the hat");
                return;
            }
            double[] expected = expectedHat(frame);
            check(distance(seen[i], expected) <= 3.0, "frame " + frame.number + ": the hat's centroid "
                    + FramePixels.where(seen[i]) + " lies within 3 px of the hat standing on the nose tip "
                    + FramePixels.where(expected));
            i++;
        }
        double[] moved = {seen[1][0] - seen[0][0], seen[1][1] - seen[0][1]};
        double[] nose = {last.nose()[0] - first.nose()[0], last.nose()[1] - first.nose()[1]};
        check(Math.hypot(nose[0], nose[1]) >= 4.0 && distance(moved, nose) <= 2.0, String.format(
                "frames 1 to 5: the hat moves (%.1f, %.1f) as the nose tip does (%.1f, %.1f) within 2 px", moved[0],
                moved[1], nose[0], nose[1]));
    }

    private static boolean sparkle(int[] p) {
        return FramePixels.near(p, SPARKLE, 40);
    }

    private static void sparkles(File folder) throws IOException {
        Frame frame = new Frame(folder, 10);
        int[] hat = PixelMask.bounds(frame.hat(), frame.width);
        if (hat == null) {
            check(false, "frame 10 shows the hat");
            return;
        }
        int count = 0;
        int inInput = 0;
        boolean[] columns = new boolean[frame.width];
        for (int y = 0; y < frame.height; y++) {
            for (int x = 0; x < frame.width; x++) {
                if (sparkle(frame.in(x, y))) {
                    inInput++;
                }
                if (y < hat[1] && sparkle(FramePixels.pixel(frame.output, x, y))) {
                    count++;
                    columns[x] = true;
                }
            }
        }
        int spread = 0;
        for (boolean c : columns) {
            spread += c ? 1 : 0;
        }
        check(inInput == 0, "the input of frame 10 holds none of the sparkles' colour (" + inInput + " pixels)");
        check(count >= 20 && spread >= 10, "frame 10: " + count + " sparkle pixels over " + spread
                + " columns above the hat (20 over 10 wanted)");
    }

    private static void physics(File folder) throws IOException {
        double[][] centres = new double[30][];
        int[][] boxes = new int[30][];
        for (int n : new int[] {3, 25, 26, 27, 28, 29}) {
            Frame frame = new Frame(folder, n);
            boolean[] box = frame.box();
            centres[n] = PixelMask.centroid(box, frame.width);
            boxes[n] = PixelMask.bounds(box, frame.width);
            if (centres[n] == null) {
                check(false, "frame " + n + " shows the box");
                return;
            }
        }
        check(centres[3][1] < centres[25][1], String.format("the box is higher at frame 3 (row %.1f) than at 25 (%.1f)",
                centres[3][1], centres[25][1]));
        Frame frame = new Frame(folder, 25);
        // The box's front bottom edge rests on the ground's top.
        double groundTop = project(BOX_X, GROUND_TOP, BOX_HALF, frame)[1];
        double bottom = boxes[25][3] + 1;
        check(Math.abs(bottom - groundTop) <= 2.0, String.format(
                "frame 25: the box's bottom (row %.0f) lies on the ground's top under it (%.1f) within 2 px", bottom,
                groundTop));
        for (int n = 26; n <= 29; n++) {
            check(Math.abs(boxes[n][3] - boxes[25][3]) <= 1 && Math.abs(boxes[n][1] - boxes[25][1]) <= 1,
                    "frame " + n + ": the box stays within 1 px of where it lay at frame 25");
        }
    }

    private static void turn(File folder) throws IOException {
        int[] before = hatBounds(folder, 11);
        int[] quarter = hatBounds(folder, 16);
        int[] after = hatBounds(folder, 29);
        if (before == null || quarter == null || after == null) {
            check(false, "frames 11, 16 and 29 show the hat");
            return;
        }
        int w11 = before[2] - before[0] + 1;
        int w16 = quarter[2] - quarter[0] + 1;
        int w29 = after[2] - after[0] + 1;
        check(w16 <= 0.6 * w11, "a quarter turn in, the hat is " + w16 + " px wide, at most 60% of its " + w11
                + " px at frame 11");
        check(Math.abs(w29 - w11) <= 2, "after the turn the hat is " + w29 + " px wide, within 2 px of frame 11's " + w11);
    }

    private static int[] hatBounds(File folder, int number) throws IOException {
        Frame frame = new Frame(folder, number);
        return PixelMask.bounds(frame.hat(), frame.width);
    }

    private static void messages(File file) throws IOException {
        int clicks = 0;
        int errors = 0;
        for (String line : Files.readAllLines(file.toPath())) {
            if (line.contains("clicked=hat")) {
                clicks++;
            }
            if (line.startsWith("1903 ")) {
                errors++;
            }
        }
        check(clicks == 1, "the platform was told of " + clicks + " click(s) on the hat (1 wanted)");
        check(errors == 0, errors + " script error message(s) (1903) during the run");
    }

    private static void beauty(File folder, File caseFolder) throws IOException {
        BufferedImage pair = ImageIO.read(new File(folder, "before_after.png"));
        int width = pair.getWidth() / 2;
        int height = pair.getHeight();
        int[][] before = BeautyCaseCheck.channels(pair, 0, width, height);
        int[][] after = BeautyCaseCheck.channels(pair, width, width, height);
        float[] landmarks = BeautyCaseCheck.demoFrame(width, height, 29, before);
        int[][] graded = BeautyCaseCheck.graded(before, caseFolder);
        BeautyCaseCheck.lipstick(before, graded, after, width, landmarks);
        BeautyCaseCheck.blush(before, graded, after, width, landmarks);
        BeautyCaseCheck.smoothing(before, after, null, width, landmarks);
        BeautyCaseCheck.grade(graded, after, width, height, landmarks, worldParts(new Frame(folder, 29)));
    }

    /**
     * Where the 3D parts may draw in a frame, grown by a margin: the hat and the column of sparkles
     * above it, the box, and everything below the ground's far top edge.
     */
    private static boolean[] worldParts(Frame frame) {
        final int margin = 6;
        boolean[] parts = new boolean[frame.width * frame.height];
        int[] hat = PixelMask.bounds(frame.hat(), frame.width);
        int[] box = PixelMask.bounds(frame.box(), frame.width);
        double groundFar = project(0, GROUND_TOP, -GROUND_HALF_DEPTH, frame)[1];
        for (int y = 0; y < frame.height; y++) {
            for (int x = 0; x < frame.width; x++) {
                boolean above = hat != null && x >= hat[0] - 4 * margin && x <= hat[2] + 4 * margin && y <= hat[3] + margin;
                boolean onBox = box != null && x >= box[0] - margin && x <= box[2] + margin && y >= box[1] - margin
                        && y <= box[3] + margin;
                parts[y * frame.width + x] = above || onBox || y >= groundFar - margin;
            }
        }
        return parts;
    }
}

package com.vantrel.ar.lumivo.tests.android;

import com.vantrel.ar.lumivo.host.CaseProjection;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import javax.imageio.ImageIO;

/**
 * Checks what the demo wrote of the drag case, where the platform's gestures (the demo's
 * DragGestures) came after the second frame: a click on the cube, a click on the ground, then a
 * scroll from the cube's centre ten times 8 pixels to the right and its clear. The places and
 * colours are those of examples/cases/drag/scene.json and of the flat images
 * tools/drag_case_res.py writes; the materials are unlit, so texels reach the frames as they are.
 *
 * <pre>
 * DragCaseCheck before.png after.png bridge_messages.txt
 * </pre>
 *
 * The cube's silhouette moves by the projected difference of the two ground points under the
 * scroll's first and last touch; the ground away from both silhouettes is unchanged; the platform
 * was told of the click on the cube once, followed by the case script's own message, and of the
 * move once, and of nothing on the ground.
 */
public final class DragCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node, which looks at the origin.
    private static final float[] CAMERA = {0f, 600f, 600f, 60f};
    private static final float[] CUBE_CENTRE = {0f, 50f, 0f};
    private static final int[] CUBE_COLOUR = {245, 140, 30};
    private static final float DRAG_PIXELS = 80f;
    // Levels a silhouette pixel may differ from the texel's colour.
    private static final int COLOUR_TOLERANCE = 12;
    // Pixels the silhouette's centroid may miss the expected shift by.
    private static final double SHIFT_TOLERANCE = 3;
    // Levels the ground may change by away from the cube.
    private static final int GROUND_TOLERANCE = 2;
    // Pixels kept around each silhouette's box where its edges blend into the ground.
    private static final int MARGIN = 4;

    private static final String CLICK = "1801 {id=cube, type=model_click}";
    private static final String SCRIPT_MESSAGE = "1901 {clicked=cube}";
    private static final String MOVE = "1801 {id=cube, type=model_move}";

    private static int failures;

    private DragCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.err.println("usage: DragCaseCheck before.png after.png bridge_messages.txt");
            System.exit(2);
        }
        BufferedImage before = read(args[0]);
        BufferedImage after = read(args[1]);
        int width = before.getWidth();
        int height = before.getHeight();
        Silhouette was = Silhouette.of(before);
        Silhouette is = Silhouette.of(after);
        check(was.count > 100 && is.count > 100, "the cube shows in both frames (" + was.count + " and " + is.count
                + " pixels)");

        double[] start = CaseCamera.project(CAMERA, CUBE_CENTRE, width, height);
        double[] from = groundUnder(start[0], start[1], width, height);
        double[] to = groundUnder(start[0] + DRAG_PIXELS, start[1], width, height);
        float[] moved = {CUBE_CENTRE[0] + (float) (to[0] - from[0]), CUBE_CENTRE[1], CUBE_CENTRE[2] + (float) (to[2] - from[2])};
        double[] end = CaseCamera.project(CAMERA, moved, width, height);
        double expectedX = end[0] - start[0];
        double expectedY = end[1] - start[1];
        double shiftX = is.x() - was.x();
        double shiftY = is.y() - was.y();
        check(Math.hypot(shiftX - expectedX, shiftY - expectedY) <= SHIFT_TOLERANCE,
                String.format("the silhouette moved by (%.1f, %.1f), expected (%.1f, %.1f)", shiftX, shiftY, expectedX,
                        expectedY));
        checkGround(before, after, was, is);
        checkMessages(Files.readAllLines(Path.of(args[2])));
        if (failures > 0) {
            System.err.println("DragCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("DragCaseCheck: all checks passed");
    }

    private static BufferedImage read(String path) throws IOException {
        BufferedImage image = ImageIO.read(new File(path));
        if (image == null) {
            System.err.println("DragCaseCheck: cannot read " + path);
            System.exit(1);
        }
        return image;
    }

    /** The point on the ground plane y = 0 under a pixel. */
    private static double[] groundUnder(double column, double row, int width, int height) {
        double[] eye = {CAMERA[0], CAMERA[1], CAMERA[2]};
        double[] forward = CaseProjection.normalize(new double[] {-eye[0], -eye[1], -eye[2]});
        double[] side = CaseProjection.normalize(CaseProjection.cross(forward, new double[] {0, 1, 0}));
        double[] up = CaseProjection.cross(side, forward);
        double f = Math.tan(Math.toRadians(CAMERA[3]) / 2);
        double ndcX = column / width * 2 - 1;
        double ndcY = 1 - row / height * 2;
        double sx = ndcX * f * width / height;
        double sy = ndcY * f;
        double[] ray = new double[3];
        for (int i = 0; i < 3; i++) ray[i] = forward[i] + sx * side[i] + sy * up[i];
        double t = -eye[1] / ray[1];
        return new double[] {eye[0] + t * ray[0], 0, eye[2] + t * ray[2]};
    }

    private static void checkGround(BufferedImage before, BufferedImage after, Silhouette was, Silhouette is) {
        int worst = 0;
        int compared = 0;
        for (int y = 0; y < before.getHeight(); y++) {
            for (int x = 0; x < before.getWidth(); x++) {
                if (was.near(x, y) || is.near(x, y)) continue;
                int a = before.getRGB(x, y);
                int b = after.getRGB(x, y);
                for (int shift = 0; shift <= 16; shift += 8) {
                    worst = Math.max(worst, Math.abs(((a >> shift) & 0xff) - ((b >> shift) & 0xff)));
                }
                compared++;
            }
        }
        check(compared > before.getWidth() * before.getHeight() / 2 && worst <= GROUND_TOLERANCE,
                "the ground away from the cube is unchanged (" + compared + " pixels, largest difference " + worst + ")");
    }

    private static void checkMessages(List<String> lines) {
        int click = lines.indexOf(CLICK);
        int script = lines.indexOf(SCRIPT_MESSAGE);
        check(click >= 0 && lines.lastIndexOf(CLICK) == click, "the click on the cube was reported once");
        check(script > click && lines.lastIndexOf(SCRIPT_MESSAGE) == script,
                "the cube's click handler told the platform once, after the click's report");
        check(lines.indexOf(MOVE) >= 0 && lines.lastIndexOf(MOVE) == lines.indexOf(MOVE), "the move was reported once");
        long events = lines.stream().filter(line -> line.startsWith("1801 ")).count();
        check(events == 2, "nothing else was reported of the gestures, the ground's click included (" + events
                + " events)");
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }

    /** The pixels of the cube's colour: their count, centroid and bounding box. */
    private static final class Silhouette {
        long count;
        double sumX;
        double sumY;
        int minX = Integer.MAX_VALUE;
        int minY = Integer.MAX_VALUE;
        int maxX = -1;
        int maxY = -1;

        static Silhouette of(BufferedImage frame) {
            Silhouette s = new Silhouette();
            for (int y = 0; y < frame.getHeight(); y++) {
                for (int x = 0; x < frame.getWidth(); x++) {
                    int rgb = frame.getRGB(x, y);
                    int[] p = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
                    boolean cube = true;
                    for (int c = 0; c < 3; c++) {
                        cube &= Math.abs(p[c] - CUBE_COLOUR[c]) <= COLOUR_TOLERANCE;
                    }
                    if (!cube) continue;
                    s.count++;
                    s.sumX += x;
                    s.sumY += y;
                    s.minX = Math.min(s.minX, x);
                    s.minY = Math.min(s.minY, y);
                    s.maxX = Math.max(s.maxX, x);
                    s.maxY = Math.max(s.maxY, y);
                }
            }
            return s;
        }

        double x() {
            return count == 0 ? 0 : sumX / count;
        }

        double y() {
            return count == 0 ? 0 : sumY / count;
        }

        boolean near(int x, int y) {
            return x >= minX - MARGIN && x <= maxX + MARGIN && y >= minY - MARGIN && y <= maxY + MARGIN;
        }
    }
}

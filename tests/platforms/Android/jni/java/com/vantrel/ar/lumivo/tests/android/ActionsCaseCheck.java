package com.vantrel.ar.lumivo.tests.android;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import javax.imageio.ImageIO;

/**
 * Checks the frames and bridge messages the demo wrote of the actions case, whose script carries
 * the red box along a Bezier path for 1000 ms from where the scene file puts it: the box shows at
 * its start plus the curve of the script's four control points at the time the frame steps its
 * queue got give (frame_steps.txt; each step adds its milliseconds, the path ends at 1000). The
 * places, sizes and points below are those of examples/cases/actions (scene.json, default.lua) and
 * of the box tools/actions_case_res.py writes, drawn unlit in flat red. The demo moves the engine's
 * clock 33 ms a frame, so those frames fall before, inside and after the middle of the path.
 *
 * <pre>
 * ActionsCaseCheck frames-folder
 * </pre>
 *
 * At frames 1, 10 and 20 the centre of the box's silhouette (the rectangle of its red pixels) is
 * within 2 pixels of the centre of the box projected at its place on the path. The platform was
 * told of the background music's start (1001) before the case reported its session, once that the
 * path ended finished (result 0) with that session's id, and of the music's stop (1007) at unload.
 * The quad, its texture replaced with the case's tiles, shows each tile's colour (within 2 levels)
 * at the projected centre of the tile.
 */
public final class ActionsCaseCheck {
    // Eye x, y, z and field of view of the scene file's camera node.
    private static final float[] CAMERA = {0f, 0f, 600f, 60f};
    private static final float[] START = {-125f, -150f, 0f};
    private static final float HALF = 40f;
    private static final float[][] CONTROL = {{0f, 0f, 0f}, {50f, 250f, 0f}, {200f, -100f, 0f}, {250f, 150f, 0f}};
    private static final int DURATION_MS = 1000;
    // The first frame is read back before the scene's first draw.
    private static final int[] CHECKED = {1, 10, 20};
    private static final double TOLERANCE_PX = 2.0;
    // The quad's centre and half extents, and its replaced texture's quadrants (top row first).
    private static final float[] QUAD = {0f, 200f, 0f};
    private static final float[] QUAD_HALF = {120f, 60f};
    private static final int[][][] TILES = {{{0, 0, 255}, {0, 255, 0}}, {{255, 255, 255}, {0, 0, 0}}};
    private static final int QUAD_LEVELS = 2;

    private static int failures;

    private ActionsCaseCheck() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: ActionsCaseCheck frames-folder");
            System.exit(2);
        }
        int[][] steps = CaseFrameSteps.read(new File(args[0]));
        int elapsed = 0;
        int next = 0;
        for (int frame = 0; frame < steps.length && next < CHECKED.length; frame++) {
            for (int ms : steps[frame]) {
                elapsed += ms;
            }
            if (frame == CHECKED[next]) {
                checkBox(args[0], frame, Math.min(elapsed, DURATION_MS));
                next++;
            }
        }
        check(next == CHECKED.length, steps.length + " frames stepped");
        checkQuad(args[0], CHECKED[CHECKED.length - 1]);
        checkMessages(Files.readAllLines(new File(args[0], "bridge_messages.txt").toPath()));
        if (failures > 0) {
            System.err.println("ActionsCaseCheck: " + failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ActionsCaseCheck: all checks passed");
    }

    private static void checkBox(String folder, int frame, int elapsed) throws IOException {
        File file = new File(folder, String.format("frame_%04d.png", frame));
        BufferedImage image = ImageIO.read(file);
        if (image == null) {
            check(false, "read " + file);
            return;
        }
        // The path's own single-precision progress.
        float t = (float) elapsed / (float) DURATION_MS;
        float[] place = new float[3];
        float s = 1f - t;
        for (int axis = 0; axis < 3; axis++) {
            place[axis] = START[axis] + s * s * s * CONTROL[0][axis] + 3f * s * s * t * CONTROL[1][axis]
                    + 3f * s * t * t * CONTROL[2][axis] + t * t * t * CONTROL[3][axis];
        }
        double[] expected = CaseSilhouette.projectedBox(CAMERA, image, place, HALF, HALF, 0);
        double[] found = CaseSilhouette.of(image, new int[] {255, 0, 0});
        String what = String.format("frame %d (%d ms on the path): the box", frame, elapsed);
        check(found != null, what + " is in the frame");
        if (found == null) {
            return;
        }
        double x = (found[0] + found[2]) / 2 - (expected[0] + expected[2]) / 2;
        double y = (found[1] + found[3]) / 2 - (expected[1] + expected[3]) / 2;
        check(Math.hypot(x, y) <= TOLERANCE_PX, String.format("%s at (%.1f, %.1f), projected (%.1f, %.1f)", what,
                (found[0] + found[2]) / 2, (found[1] + found[3]) / 2, (expected[0] + expected[2]) / 2,
                (expected[1] + expected[3]) / 2));
    }

    /** Each quadrant of the replaced texture shows its colour at the projection of its centre. */
    private static void checkQuad(String folder, int frame) throws IOException {
        BufferedImage image = ImageIO.read(new File(folder, String.format("frame_%04d.png", frame)));
        if (image == null) {
            check(false, "read frame " + frame);
            return;
        }
        for (int row = 0; row < 2; row++) {
            for (int column = 0; column < 2; column++) {
                float[] centre = {QUAD[0] + (column == 0 ? -1 : 1) * QUAD_HALF[0] / 2,
                        QUAD[1] + (row == 0 ? 1 : -1) * QUAD_HALF[1] / 2, QUAD[2]};
                double[] pixel = CaseCamera.project(CAMERA, centre, image.getWidth(), image.getHeight());
                int[] found = FramePixels.colour(image, pixel, 2);
                int[] wanted = TILES[row][column];
                check(FramePixels.near(found, wanted, QUAD_LEVELS), String.format(
                        "frame %d: the quad's tile %d,%d shows %s at %s, %s", frame, row, column,
                        FramePixels.text(wanted), FramePixels.where(pixel), FramePixels.text(found)));
            }
        }
    }

    private static void checkMessages(List<String> lines) {
        int music = indexOf(lines, "1001 ");
        int loaded = -1;
        String session = null;
        int ends = 0;
        String endedSession = null;
        String result = null;
        for (int i = 0; i < lines.size(); i++) {
            Map<String, String> payload = payload(lines.get(i));
            if (!lines.get(i).startsWith("1901 ")) {
                continue;
            }
            if (payload.containsKey("scene")) {
                loaded = i;
                session = payload.get("session");
            } else if (payload.containsKey("result")) {
                ends++;
                result = payload.get("result");
                endedSession = payload.get("session");
            }
        }
        check(music >= 0 && music < loaded, "the music started (1001) before the case reported its session");
        check(session != null && !session.equals("0"), "the path's session id " + session);
        check(ends == 1 && "0".equals(result) && session != null && session.equals(endedSession),
                "the path ended once, result " + result + ", session " + endedSession);
        int stopped = indexOf(lines, "1007 ");
        check(stopped > loaded, "the music stopped (1007) after the case ran");
    }

    private static int indexOf(List<String> lines, String prefix) {
        for (int i = 0; i < lines.size(); i++) {
            if (lines.get(i).startsWith(prefix)) {
                return i;
            }
        }
        return -1;
    }

    /** The entries of a message line "type {key=value, ...}". */
    private static Map<String, String> payload(String line) {
        Map<String, String> entries = new HashMap<>();
        int open = line.indexOf('{');
        int close = line.lastIndexOf('}');
        if (open < 0 || close <= open + 1) {
            return entries;
        }
        for (String entry : line.substring(open + 1, close).split(", ")) {
            int equals = entry.indexOf('=');
            if (equals > 0) {
                entries.put(entry.substring(0, equals), entry.substring(equals + 1));
            }
        }
        return entries;
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}
